#include "WindowLook.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace renditor::look {

int px(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips / 15.0 * std::max(dpi, 96.0) / 96.0));
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QFont font(double points) {
    QFont result = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                       ? QFont(QStringLiteral("Tahoma"))
                       : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    result.setPointSizeF(points);
    return result;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, int left, int top,
                 int width, int height) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    place(box, left, top, width, height);
    return box;
}

QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height,
              Qt::Alignment alignment) {
    auto* text = new QLabel(caption, parent);
    text->setWordWrap(true);
    text->setAlignment(alignment);
    place(text, left, top, width, height);
    return text;
}

QString errorList(const QStringList& errors, const char* subject) {
    QString text = QStringLiteral("Sono stati rilevati ") + QString::number(errors.size()) +
                   QStringLiteral(" errori in fase di validazione ") +
                   QString::fromLatin1(subject) +
                   QStringLiteral("\r\nGli errori sono i seguenti: \r\n\r\n");
    for (const QString& error : errors)
        text += QStringLiteral(" - ") + error + QStringLiteral("\r\n");
    return text;
}

void markOptional(QLineEdit* field) {
    QPalette palette = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, QColor(255, 255, 128));
    field->setPalette(palette);
}

void makeLink(QLabel* label, const char* colour) {
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QString::fromLatin1(colour)));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace renditor::look
