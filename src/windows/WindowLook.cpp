#include "WindowLook.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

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

bool registerTahoma(const QString& folder) {
    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::families().contains(tahoma))
        return true;
    // Only the regular face: the package's tahomabd.ttf draws the regular
    // strokes, merely spaced wider, so the bold fields would not stand out;
    // the toolkit's own emboldening of the regular face does.
    QFontDatabase::addApplicationFont(folder + QStringLiteral("/tahoma.ttf"));
    return QFontDatabase::families().contains(tahoma);
}

QIcon programIcon() {
    QIcon icon(QStringLiteral(":/renditor/renditor.svg"));
    // Without the toolkit's SVG plugin the drawing cannot be read; its
    // rendering stands in.
    if (icon.pixmap(QSize(32, 32)).isNull())
        icon = QIcon(QStringLiteral(":/renditor/renditor.png"));
    return icon;
}

QPoint placeInside(QPoint wanted, QSize size, const QRect& area) {
    // The far edge first, so that where the window is larger than the area
    // its near edge wins.
    const int x =
        std::max(area.left(), std::min(wanted.x(), area.x() + area.width() - size.width()));
    const int y =
        std::max(area.top(), std::min(wanted.y(), area.y() + area.height() - size.height()));
    return {x, y};
}

namespace {

QRect availableAt(QPoint point, const QWidget* window) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(point, window->frameGeometry().size());
}

} // namespace

QRect screenArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// move() places the window's frame, title bar included, once the desktop has
// framed it; before the first showing the frame is the window itself.
void moveOnScreen(QWidget* window, QPoint wanted) {
    const QSize size = window->frameGeometry().size();
    window->move(placeInside(wanted, size, availableAt(wanted, window)));
}

namespace {

void centre(QWidget* window, QSize size, const QRect& over) {
    const QPoint wanted(over.x() + (over.width() - size.width()) / 2,
                        over.y() + (over.height() - size.height()) / 2);
    window->move(placeInside(wanted, size, availableAt(over.center(), window)));
}

} // namespace

void centreOn(QWidget* window, const QRect& area) {
    centre(window, window->frameGeometry().size(), area);
}

void centreOn(QWidget* window, const QWidget* over) {
    QSize size = window->frameGeometry().size();
    // A window never shown has no frame yet: it will get one like the other's.
    if (!window->windowHandle())
        size += over->frameGeometry().size() - over->size();
    centre(window, size, over->frameGeometry());
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 int width, int height) {
    auto* box = new QGroupBox(caption, parent);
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

QString accessibleText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void nameAfter(QWidget* field, QLabel* label) {
    label->setBuddy(field);
    field->setAccessibleName(accessibleText(label->text()));
}

namespace {

// How much wider and higher a control must be to show its whole text.
QSize shortfall(const QWidget* control) {
    QSize needs = control->size();
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty())
            return {};
        const int m = label->margin();
        QRect area = label->contentsRect().marginsRemoved(QMargins(m, m, m, m));
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        QRect ink = label->fontMetrics().boundingRect(area, flags, label->text());
        // A word wider than the label widens it; the lines are then counted
        // at that width.
        if (ink.width() > area.width()) {
            area.setWidth(ink.width());
            ink = label->fontMetrics().boundingRect(area, flags, label->text());
        }
        needs = control->size() + ink.size().expandedTo(area.size()) -
                label->contentsRect().size() + QSize(2 * m, 2 * m);
    } else if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        // The closed list shows its longest item whole.
        if (combo->count() > 0)
            needs.setWidth(combo->sizeHint().width());
    } else if (qobject_cast<const QGroupBox*>(control)) {
        // Its caption.
        needs.setWidth(control->minimumSizeHint().width());
    } else if (qobject_cast<const QAbstractButton*>(control)) {
        needs.setWidth(control->sizeHint().width());
    }
    return (needs - control->size()).expandedTo(QSize(0, 0));
}

// The style's spacing between controls, or where it names none, a
// character's width.
int spacing(const QWidget* control, Qt::Orientation orientation) {
    const QStyle* style = control->style();
    int own = style->pixelMetric(orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                               : QStyle::PM_LayoutVerticalSpacing,
                                 nullptr, control);
    if (own < 0)
        own = style->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, orientation,
                                   nullptr, control);
    return own >= 0 ? own : control->fontMetrics().averageCharWidth();
}

QList<QWidget*> siblingsOf(const QWidget* control) {
    QList<QWidget*> siblings;
    for (QWidget* sibling :
         control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != control && !sibling->isWindow())
            siblings << sibling;
    return siblings;
}

QRect extent(const QList<QWidget*>& widgets) {
    QRect all;
    for (const QWidget* widget : widgets)
        all |= widget->geometry();
    return all;
}

// One axis of a window's plane: along it a control grew, across it stand the
// rows (or columns) that the growth may run into.
struct Axis {
    bool horizontal;
    int start(const QRect& r) const { return horizontal ? r.left() : r.top(); }
    int end(const QRect& r) const { return horizontal ? r.right() : r.bottom(); }
    int startAcross(const QRect& r) const { return horizontal ? r.top() : r.left(); }
    int endAcross(const QRect& r) const { return horizontal ? r.bottom() : r.right(); }
    QRect shifted(const QRect& r, int by) const {
        return r.translated(horizontal ? QPoint(by, 0) : QPoint(0, by));
    }
    bool sameBand(const QRect& a, const QRect& b) const {
        return startAcross(a) <= endAcross(b) && startAcross(b) <= endAcross(a);
    }
    // `r` lines up behind `leader`: beyond it across the axis, within its span.
    bool behind(const QRect& leader, const QRect& r) const {
        return startAcross(r) > endAcross(leader) && start(r) <= end(leader) &&
               start(leader) <= end(r);
    }
};

// Moves, along the axis, what the grown control now runs into. A sibling in
// its band keeps its gap up to twice the style's spacing (the window's own
// spacing); a wider gap is free room that the growth may take. What lines up
// behind a moved sibling (the buttons under a panel) goes with it.
void pushAlong(const QRect& old, const QRect& grown, const QList<QWidget*>& siblings,
               const Axis& axis, int spacing) {
    struct Mover {
        QWidget* widget;
        QRect place;
        int by = 0;
    };
    std::vector<Mover> beyond;
    for (QWidget* sibling : siblings)
        if (axis.start(sibling->geometry()) > axis.end(old))
            beyond.push_back({sibling, sibling->geometry()});
    const auto pushed = [&](const QRect& from, const QRect& to, const QRect& place) {
        const int gap = axis.start(place) - axis.end(from) - 1;
        return axis.end(to) + 1 + std::min(gap, 2 * spacing) - axis.start(place);
    };
    // Each move may push another: repeat until nothing moves further.
    for (bool moved = true; moved;) {
        moved = false;
        for (Mover& m : beyond) {
            int by = axis.sameBand(old, m.place) ? pushed(old, grown, m.place) : 0;
            for (const Mover& other : beyond) {
                if (&other == &m || other.by == 0)
                    continue;
                if (axis.behind(other.place, m.place))
                    by = std::max(by, other.by);
                else if (axis.sameBand(other.place, m.place) &&
                         axis.start(other.place) < axis.start(m.place))
                    by = std::max(
                        by, pushed(other.place, axis.shifted(other.place, other.by), m.place));
            }
            if (by > m.by) {
                m.by = by;
                moved = true;
            }
        }
    }
    for (const Mover& m : beyond)
        if (m.by > 0)
            m.widget->setGeometry(axis.shifted(m.place, m.by));
}

void makeRoom(QWidget* control, QSize by) {
    if (control->isWindow()) {
        control->setFixedSize(control->size() + by);
        return;
    }
    const QList<QWidget*> siblings = siblingsOf(control);
    const QRect before = extent(siblings) | control->geometry();
    const QRect old = control->geometry();
    control->resize(control->size() + by);
    if (by.width() > 0)
        pushAlong(old, control->geometry(), siblings, Axis{true}, spacing(control, Qt::Horizontal));
    if (by.height() > 0)
        pushAlong(old, control->geometry(), siblings, Axis{false}, spacing(control, Qt::Vertical));
    // The frame keeps its margins around what it holds.
    const QRect after = extent(siblings) | control->geometry();
    const QSize more(std::max(0, after.right() - before.right()),
                     std::max(0, after.bottom() - before.bottom()));
    if (more.width() > 0 || more.height() > 0)
        makeRoom(control->parentWidget(), more);
}

} // namespace

void fitTexts(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Combos look after their own line edits.
        if (control->isWindow() || !control->isVisibleTo(window) ||
            qobject_cast<const QComboBox*>(control->parentWidget()))
            continue;
        const QSize lacking = shortfall(control);
        if (lacking.width() > 0 || lacking.height() > 0)
            makeRoom(control, lacking);
    }
}

bool scrollIfLarger(QWidget* window, const QRect& area) {
    if (area.isEmpty())
        return false;
    // Before its first showing the desktop's frame is unknown: the style's
    // title bar and border stand in for it.
    const QStyle* style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const QSize frame(2 * border,
                      style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 2 * border);
    const QSize room = area.size() - frame;
    const QSize whole = window->size();
    if (whole.width() <= room.width() && whole.height() <= room.height())
        return false;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(whole);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        child->setParent(content);
        child->setGeometry(place);
    }
    auto* pane = new QScrollArea(window);
    pane->setObjectName(QStringLiteral("pane"));
    pane->setFrameShape(QFrame::NoFrame);
    // The pane only carries the controls: the keyboard goes to them, and it
    // scrolls to the one that has the focus.
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setWidget(content);
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pane);
    // A bar across one way takes room from the other.
    QSize size = whole.boundedTo(room);
    if (size.height() < whole.height())
        size.setWidth(std::min(room.width(), size.width() + bar));
    if (size.width() < whole.width())
        size.setHeight(std::min(room.height(), size.height() + bar));
    window->setFixedSize(size);
    pane->setGeometry(window->rect());
    return true;
}

QString errorList(const QStringList& errors, Checked subject) {
    const QString count = QString::number(errors.size());
    QString text =
        subject == Checked::Inputs
            ? QCoreApplication::translate(
                  "look", "Sono stati rilevati %1 errori in fase di validazione degli input")
                  .arg(count)
            : QCoreApplication::translate(
                  "look", "Sono stati rilevati %1 errori in fase di validazione dei dati")
                  .arg(count);
    text += QStringLiteral("\r\n") +
            QCoreApplication::translate("look", "Gli errori sono i seguenti: ") +
            QStringLiteral("\r\n\r\n");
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
