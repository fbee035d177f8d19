#include "WindowMode.h"

#include "platform/widgets/WidgetToolkit.h"
#include "windows/frmMain.h"

#include <QApplication>

namespace renditor {

int openMainWindow(int& argc, char** argv) {
    QApplication application(argc, argv);
    WidgetToolkit desktop;
    setToolkit(&desktop);
    frmMain window;
    window.show();
    const int status = application.exec();
    setToolkit(nullptr);
    return status;
}

} // namespace renditor
