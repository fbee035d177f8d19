#include "WidgetToolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace renditor {

namespace {
// Boxes belong to the window in front, so that they stay above it.
QWidget* owner() {
    return QApplication::activeWindow();
}
} // namespace

MessageAnswer WidgetToolkit::messageBox(const QString& text, const QString& title,
                                        MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(owner());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon == MessageIcon::Critical      ? QMessageBox::Critical
                : icon == MessageIcon::Warning     ? QMessageBox::Warning
                : icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("WidgetToolkit", "&Sì"));
        box.button(QMessageBox::No)->setText(QCoreApplication::translate("WidgetToolkit", "&No"));
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString WidgetToolkit::inputBox(const QString& prompt, const QString& title) {
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(QCoreApplication::translate("WidgetToolkit", "OK"));
    dialog.setCancelButtonText(QCoreApplication::translate("WidgetToolkit", "Annulla"));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void WidgetToolkit::openDocument(const QString& pathOrAddress) {
    const bool file = QFileInfo(pathOrAddress).isAbsolute();
    QDesktopServices::openUrl(file ? QUrl::fromLocalFile(pathOrAddress) : QUrl(pathOrAddress));
}

} // namespace renditor
