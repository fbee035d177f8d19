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
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Each display is asked once at most: a silent one takes seconds.
    std::optional<bool> xSeen, waylandSeen;
    const auto xUp = [&] {
        if (!xSeen)
            xSeen = !x.isEmpty() && display::xAnswers(x);
        return *xSeen;
    };
    // Named by the user, Wayland's own default stands for an unset name, and
    // a connection handed over ready (WAYLAND_SOCKET) is taken on trust.
    const auto waylandUp = [&](bool named) {
        if (!waylandSeen) {
            const QByteArray name =
                wayland.isEmpty() && named ? QByteArrayLiteral("wayland-0") : wayland;
            waylandSeen =
                (named && !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) ||
                (!name.isEmpty() && display::waylandAnswers(name, qgetenv("XDG_RUNTIME_DIR")));
        }
        return *waylandSeen;
    };
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The user's choice, a list tried in order ("wayland;xcb"), each
        // platform maybe with options ("wayland:option"): the first that can
        // draw. A platform of no display (offscreen, vnc, a framebuffer) is
        // taken as it is.
        for (const QByteArray& entry : qgetenv("QT_QPA_PLATFORM").split(';')) {
            const qsizetype colon = entry.indexOf(':');
            const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
            if (name.isEmpty())
                continue;
            if (name == "xcb" ? xUp() : name.startsWith("wayland") ? waylandUp(true) : true)
                return entry;
        }
        return std::nullopt;
    }
    // Where both answer the toolkit chooses, as it would by itself.
    if (xUp() && waylandUp(false))
        return QByteArray();
    if (xUp())
        return QByteArrayLiteral("xcb");
    if (waylandUp(false))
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
    // Only the display that answers is tried, as the toolkit waits forever
    // on one that does not.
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
