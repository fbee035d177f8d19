#include "WindowMode.h"

#include "platform/widgets/WidgetToolkit.h"
#include "windows/DisplayProbe.h"
#include "windows/InterfaceLanguage.h"
#include "windows/WindowLook.h"
#include "windows/frmMain.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace renditor {

namespace {

// The same application id as the desktop entry's, so the task bar matches
// the window to its entry and icon.
constexpr const char* DesktopFileName = "io.github.renditor.Renditor";

const char* const NoDisplay =
    "renditor: la finestra richiede una sessione grafica, ma nessuno schermo risponde\n"
    "(le variabili DISPLAY e WAYLAND_DISPLAY non sono impostate o non portano a un server).\n"
    "Per un calcolo senza finestra: renditor FILE_DI_INPUT FORMATO [UPDATE]\n"
    "(renditor --help per i dettagli).\n";

} // namespace

std::optional<QByteArray> graphicalPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return qgetenv("QT_QPA_PLATFORM");
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const bool xAnswers = !x.isEmpty() && display::xAnswers(x);
    const bool waylandAnswers =
        !wayland.isEmpty() && display::waylandAnswers(wayland, qgetenv("XDG_RUNTIME_DIR"));
    // Where both answer the toolkit chooses, as it would by itself.
    if (xAnswers && waylandAnswers)
        return QByteArray();
    if (xAnswers)
        return QByteArrayLiteral("xcb");
    if (waylandAnswers)
        return QByteArrayLiteral("wayland");
    return std::nullopt;
}

int openMainWindow(int& argc, char** argv) {
    // Without a display that answers, the toolkit would abort with a message
    // about its plugins that says nothing to the user.
    const std::optional<QByteArray> platform = graphicalPlatform();
    if (!platform) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    // Only the display that answers is tried.
    if (!platform->isEmpty())
        qputenv("QT_QPA_PLATFORM", *platform);
    QApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication application(argc, argv);
    // Only the windows speak the user's language; the batch's texts stay as
    // scripts and stylesheets expect them.
    InterfaceLanguage language;
    language.install();
    look::registerTahoma();
    QApplication::setWindowIcon(look::programIcon());
    WidgetToolkit desktop;
    setToolkit(&desktop);
    frmMain window;
    window.show();
    const int status = application.exec();
    setToolkit(nullptr);
    return status;
}

} // namespace renditor
