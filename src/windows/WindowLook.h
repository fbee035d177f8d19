#pragma once

#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QRect>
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

// Where Debian's fonts-wine puts its free font with Tahoma's family name and
// metrics, outside the folders fontconfig searches.
inline constexpr const char* WineFontFolder = "/usr/share/wine/fonts";
// Makes the Tahoma of `folder` known to the program when the desktop knows
// none, so that the windows draw in the font they were laid out for. A real
// Tahoma, where installed, is left alone. True when Tahoma is known afterwards.
bool registerTahoma(const QString& folder = QString::fromLatin1(WineFontFolder));

// The program's icon, built into the executable.
QIcon programIcon();

// The top left corner of a window of frame `size` that would like to stand at
// `wanted`, moved as little as needed to lie inside `area`; a window larger
// than `area` keeps its top (and its left edge) inside, so its title bar
// stays reachable.
QPoint placeInside(QPoint wanted, QSize size, const QRect& area);
// Moves a top-level window to `wanted`, kept inside the available geometry
// of the screen under that point.
void moveOnScreen(QWidget* window, QPoint wanted);
// Centres a top-level window on `area` of a screen, or over another window,
// kept inside the available geometry of the screen there.
void centreOn(QWidget* window, const QRect& area);
void centreOn(QWidget* window, const QWidget* over);
// The available geometry of the screen a window opens on.
QRect screenArea(const QWidget* window);

// A frame with its caption, and a label that wraps, both placed in twips.
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 int width, int height);
QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A caption as an assistive technology reads it: its mnemonic marks removed
// ("&Calcola" is "Calcola", "&&" a plain "&").
QString accessibleText(const QString& caption);
// The label stands for the field: it leads to it (Alt and its mnemonic) and
// names it for assistive technologies.
void nameAfter(QWidget* field, QLabel* label);

// Gives every control of `window` the room its text needs in the font it is
// drawn with: a control whose text does not fit its place grows by just what
// it lacks, what stands to its right (or below) moves along, and the frames
// holding it and the window widen (or deepen) keeping their margins.
// Controls whose text fits keep their places. Call once the texts are set.
void fitTexts(QWidget* window);

// What a check went through: the main window's inputs, the commission's terms.
enum class Checked { Inputs, Data };
// A window larger than `area`, its title bar counted, keeps every control
// within reach: what it holds moves into a scrollable pane and the window
// shrinks to the area. A window that fits is left as it is. True when it
// scrolls. Call once the texts are fitted.
bool scrollIfLarger(QWidget* window, const QRect& area);

// The text of the one box that lists every problem of a check, in the
// windows' language; the plural stays for a single problem too.
QString errorList(const QStringList& errors, Checked subject);

// The yellow of the optional fields.
void markOptional(QLineEdit* field);
// Dark blue, underlined, with a pointing hand: a label that acts as a link.
void makeLink(QLabel* label, const char* colour = "#000080");

} // namespace renditor::look
