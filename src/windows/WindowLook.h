#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// The windows' common look: places given in twips, the program's font, the
// colours and alignments that carry meaning.
namespace renditor::look {

// Twips to pixels: 15 twips a pixel at 96 dots per inch, more on denser screens.
int px(int twips);
void place(QWidget* widget, int left, int top, int width, int height);

// Tahoma where the desktop has it, otherwise its own sans font, at `points`.
QFont font(double points = 8.25);

// A frame with its caption, and a label that wraps, both placed in twips.
QGroupBox* frame(QWidget* parent, const char* name, const char* caption, int left, int top,
                 int width, int height);
QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The text of the one box that lists every problem of a check, "subject"
// naming what was checked ("degli input", "dei dati"); the plural stays for a
// single problem too.
QString errorList(const QStringList& errors, const char* subject);

// The yellow of the optional fields.
void markOptional(QLineEdit* field);
// Dark blue, underlined, with a pointing hand: a label that acts as a link.
void makeLink(QLabel* label, const char* colour = "#000080");

} // namespace renditor::look
