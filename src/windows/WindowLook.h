#pragma once

#include <QFont>
#include <QString>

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

// The yellow of the optional fields.
void markOptional(QLineEdit* field);
// Dark blue, underlined, with a pointing hand: a label that acts as a link.
void makeLink(QLabel* label, const char* colour = "#000080");

} // namespace renditor::look
