// Draws the three windows on a real display and saves what the screen shows,
// for the pictures in docs/:  window_screenshots FOLDER
// (tools/screenshots.sh runs it under Xvfb with the Tahoma of fonts-wine;
// RENDITOR_TEST_FONT=system draws in the desktop's own font instead).
#include "windows/WindowLook.h"
#include "windows/frmAbout.h"
#include "windows/frmCommissioni.h"
#include "windows/frmMain.h"

#include "platform/Toolkit.h"

#include "LinkedRequest.h"
#include "LocaleScope.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"
#include "TypicalRequest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTranslator>
#include <cstdio>

using namespace renditor;

namespace {

bool save(QWidget* window, const QString& file) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QTest::qWait(300);
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    return shot.save(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("Uso: window_screenshots CARTELLA\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (qgetenv("RENDITOR_TEST_FONT") != "system")
        look::registerTahoma();
    QApplication::setWindowIcon(look::programIcon());
    LocaleScope italian("it_IT");
    TempProgramFolder program;
    program.write("renditor.ini", "[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Banca online\n"
                                  "Scenario1Percentuale=0,19\nScenario1Massima=25\n"
                                  "Scenario1Minima=5\n");
    QFile index(QStringLiteral(RENDITOR_SOURCE_DIR "/examples/indici.txt"));
    if (!index.open(QIODevice::ReadOnly)) {
        std::fputs("manca examples/indici.txt\n", stderr);
        return 1;
    }
    program.write("indici.txt", index.readAll());
    RecordingToolkit desktop;
    bool saved = true;

    frmMain main;
    main.show();
    calculateTypicalRequest(main);
    saved = save(&main, folder.filePath(QStringLiteral("frmMain.png"))) && saved;

    // The worked example of an inflation-linked bond, on the example index file.
    {
        frmMain linked;
        linked.show();
        calculateLinkedRequest(linked);
        saved = save(&linked, folder.filePath(QStringLiteral("frmMain-indicizzato.png"))) && saved;
        linked.close();
    }

    // The same in English, as an English-speaking user sees it (the numbers
    // stay in the Italian locale's notation).
    {
        QTranslator english;
        saved = english.load(QStringLiteral("renditor_en"),
                             QStringLiteral(":/renditor/translations")) &&
                QCoreApplication::installTranslator(&english) && saved;
        frmMain inEnglish;
        inEnglish.show();
        calculateTypicalRequest(inEnglish);
        saved = save(&inEnglish, folder.filePath(QStringLiteral("frmMain-en.png"))) && saved;
        inEnglish.close();
        frmMain linked;
        linked.show();
        calculateLinkedRequest(linked);
        saved =
            save(&linked, folder.filePath(QStringLiteral("frmMain-indicizzato-en.png"))) && saved;
        linked.close();
        QCoreApplication::removeTranslator(&english);
    }

    frmCommissioni commissions;
    commissions.setNominale(10000);
    commissions.setPrezzo(98.5);
    saved = save(&commissions, folder.filePath(QStringLiteral("frmCommissioni.png"))) && saved;
    commissions.close();

    frmAbout about(&main);
    saved = save(&about, folder.filePath(QStringLiteral("frmAbout.png"))) && saved;

    for (const QString& text : desktop.texts())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    std::printf("%s: %s\n", qPrintable(QFontInfo(main.font()).family()),
                saved ? "salvate" : "non salvate");
    return saved && desktop.boxes.isEmpty() ? 0 : 1;
}
