#include "WindowMode.h"

#include "platform/widgets/WidgetToolkit.h"
#include "windows/WindowLook.h"
#include "windows/frmMain.h"

#include <QApplication>
#include <cstdio>

namespace renditor {

namespace {

// The same application id as the desktop entry's, so the task bar matches
// the window to its entry and icon.
constexpr const char* DesktopFileName = "io.github.renditor.Renditor";

const char* const NoDisplay =
    "renditor: la finestra richiede una sessione grafica, ma le variabili DISPLAY e\n"
    "WAYLAND_DISPLAY non sono impostate.\n"
    "Per un calcolo senza finestra: renditor FILE_DI_INPUT FORMATO [UPDATE]\n"
    "(renditor --help per i dettagli).\n";

} // namespace

bool hasGraphicalSession() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int openMainWindow(int& argc, char** argv) {
    // Without a display the toolkit would abort with a message about its
    // plugins that says nothing to the user.
    if (!hasGraphicalSession()) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    QApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication application(argc, argv);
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
