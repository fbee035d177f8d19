// Every visible control of every window shows its whole text, and every
// window opens where its title bar can be reached. Run once with the Tahoma
// of fonts-wine registered (RENDITOR_TEST_FONT=tahoma) and once without
// (the desktop's own font), at the scale factors ctest sets.
#include "windows/WindowLook.h"
#include "windows/frmAbout.h"
#include "windows/frmCommissioni.h"
#include "windows/frmMain.h"

#include "platform/Toolkit.h"

#include "LocaleScope.h"
#include "ModalHelper.h"
#include "RecordingToolkit.h"
#include "TempProgramFolder.h"
#include "TypicalRequest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOption>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace renditor;

namespace {

bool withTahoma() {
    return qgetenv("RENDITOR_TEST_FONT") == "tahoma";
}

// The room a control's text needs and the room it has, in pixels.
struct Room {
    QString text;
    QSize needs, has;
    QRect ink; // where the text is drawn, in the parent's coordinates
};

QString plain(QString text) {
    return text.remove(u'&');
}

std::optional<Room> labelRoom(const QLabel* label) {
    if (label->text().isEmpty())
        return std::nullopt;
    QRect area = label->contentsRect();
    const int m = label->margin();
    area.adjust(m, m, -m, -m);
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect ink = label->fontMetrics().boundingRect(area, flags, label->text());
    return Room{label->text(), ink.size(), area.size(), ink.translated(label->pos())};
}

std::optional<Room> editRoom(const QLineEdit* edit) {
    if (edit->text().isEmpty())
        return std::nullopt;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // The edit keeps two pixels either side of its text.
    const QMargins margins = edit->textMargins();
    const int room = contents.width() - 4 - margins.left() - margins.right();
    const QFontMetrics metrics = edit->fontMetrics();
    const int text = metrics.horizontalAdvance(edit->text());
    return Room{edit->text(),
                {edit->width() - room + text, metrics.height()},
                edit->size(),
                edit->geometry()};
}

// Buttons and check boxes: the size the style gives their caption.
std::optional<Room> captionRoom(const QAbstractButton* button) {
    return Room{plain(button->text()),
                {button->sizeHint().width(), button->fontMetrics().height()},
                button->size(),
                button->geometry()};
}

// A closed combo shows its longest item whole.
std::optional<Room> comboRoom(const QComboBox* combo) {
    if (combo->count() == 0)
        return std::nullopt;
    QString longest;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) >
            combo->fontMetrics().horizontalAdvance(longest))
            longest = combo->itemText(i);
    return Room{longest,
                {combo->sizeHint().width(), combo->fontMetrics().height()},
                combo->size(),
                combo->geometry()};
}

std::optional<Room> frameRoom(const QGroupBox* box) {
    return Room{box->title(), {box->minimumSizeHint().width(), 0}, box->size(), {}};
}

std::optional<Room> roomOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return labelRoom(label);
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return comboRoom(combo);
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return editRoom(edit);
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return captionRoom(button);
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return frameRoom(box);
    return std::nullopt;
}

QString nameOf(const QWidget* widget) {
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return widget->parentWidget()->objectName() + u'/' + name;
}

// Every problem of one window: a text cut off, a control outside its frame,
// two texts drawn over each other.
QStringList problems(QWidget* window) {
    QStringList found;
    std::vector<std::pair<const QWidget*, QRect>> inks;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // The line edit inside an editable combo is the combo's business.
        if (!widget->isVisibleTo(window) || qobject_cast<const QComboBox*>(widget->parent()))
            continue;
        const std::optional<Room> room = roomOf(widget);
        if (!room)
            continue;
        const QString name = nameOf(widget);
        const QString text = u'"' + room->text + u'"';
        if (room->needs.width() > room->has.width())
            found << QStringLiteral("%1 %2: needs %3 px wide, has %4")
                         .arg(name, text)
                         .arg(room->needs.width())
                         .arg(room->has.width());
        if (room->needs.height() > room->has.height())
            found << QStringLiteral("%1 %2: needs %3 px high, has %4")
                         .arg(name, text)
                         .arg(room->needs.height())
                         .arg(room->has.height());
        const QRect inside = widget->parentWidget()->rect();
        if (!inside.contains(widget->geometry()))
            found << QStringLiteral("%1 %2: stands outside its frame (%3,%4 %5x%6 in %7x%8)")
                         .arg(name, text)
                         .arg(widget->x())
                         .arg(widget->y())
                         .arg(widget->width())
                         .arg(widget->height())
                         .arg(inside.width())
                         .arg(inside.height());
        if (!qobject_cast<const QGroupBox*>(widget))
            inks.emplace_back(widget, room->ink);
    }
    for (std::size_t i = 0; i < inks.size(); ++i)
        for (std::size_t j = i + 1; j < inks.size(); ++j)
            if (inks[i].first->parent() == inks[j].first->parent() &&
                inks[i].second.intersects(inks[j].second))
                found << QStringLiteral("%1 and %2 are drawn over each other")
                             .arg(nameOf(inks[i].first), nameOf(inks[j].first));
    return found;
}

class WindowLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (withTahoma())
            look::registerTahoma();
    }
    WindowLookTest() : m_locale("it_IT") { NomeApplicazione = QStringLiteral("Renditor"); }

    TempProgramFolder folder;
    RecordingToolkit desktop;
    LocaleScope m_locale;
};

// How much a text darkens a white strip, drawn in `font`.
double ink(const QFont& font, const QString& text) {
    QImage strip(200, 30, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setFont(font);
    painter.drawText(4, 20, text);
    painter.end();
    double sum = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            sum += 255 - qGray(strip.pixel(x, y));
    return sum / 255;
}

TEST_F(WindowLookTest, TheWindowsDrawInTheFontOfThisRun) {
    frmMain window;
    EXPECT_EQ(QFontInfo(window.font()).family() == u"Tahoma", withTahoma())
        << QFontInfo(window.font()).family().toStdString();
    // The net yield stands out in bold.
    EXPECT_GT(ink(window.txtYTMN->font(), u"4,0251"_qs),
              1.2 * ink(window.txtYTML->font(), u"4,0251"_qs));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_FALSE(frmAbout().windowIcon().isNull());
    EXPECT_FALSE(frmCommissioni().windowIcon().isNull());
}

TEST_F(WindowLookTest, NoTextIsCutOff) {
    folder.write("renditor.ini", "[COMMISSIONI]\nScenari=1\nScenario1Descrizione=Banca online\n"
                                 "Scenario1Percentuale=0,19\nScenario1Massima=25\n"
                                 "Scenario1Minima=5\n");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        bool english = false;
    };
    QTranslator english;
    ASSERT_TRUE(
        english.load(QStringLiteral("renditor_en"), QStringLiteral(":/renditor/translations")));
    const Case cases[] = {
        {"main window, empty", [] { return std::make_unique<frmMain>(); }},
        {"main window, typical request calculated",
         [] {
             auto window = std::make_unique<frmMain>();
             window->show();
             calculateTypicalRequest(*window);
             return window;
         }},
        {"commission window",
         [] {
             auto window = std::make_unique<frmCommissioni>();
             window->setNominale(10000);
             window->setPrezzo(98.5);
             return window;
         }},
        {"About window", [] { return std::make_unique<frmAbout>(); }},
        {"About window with both addresses",
         [] {
             return std::make_unique<frmAbout>(
                 nullptr, frmAbout::Addresses{u"assistenza.clienti@renditor.example"_qs,
                                              u"https://www.renditor.example/renditor"_qs});
         }},
        {"About window without a home page",
         [] {
             return std::make_unique<frmAbout>(
                 nullptr, frmAbout::Addresses{u"assistenza@renditor.example"_qs, {}});
         }},
        {"main window in English, typical request calculated",
         [] {
             auto window = std::make_unique<frmMain>();
             window->show();
             calculateTypicalRequest(*window);
             return window;
         },
         true},
        {"commission window in English",
         [] {
             auto window = std::make_unique<frmCommissioni>();
             window->setNominale(10000);
             window->setPrezzo(98.5);
             return window;
         },
         true},
        {"About window in English", [] { return std::make_unique<frmAbout>(); }, true},
    };
    for (const Case& c : cases) {
        if (c.english)
            QCoreApplication::installTranslator(&english);
        std::unique_ptr<QWidget> window = c.open();
        QCoreApplication::removeTranslator(&english);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000)) << c.name;
        const QStringList found = problems(window.get());
        EXPECT_TRUE(found.isEmpty()) << c.name << ":\n" << found.join(u'\n').toStdString();
        window->close();
    }
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.texts().join(u'\n').toStdString();
}

// A control that lacks room grows by just that; what it runs into moves along
// keeping its gap, what lines up below a moved frame goes with it, and the
// frames and the window widen keeping their margins.
TEST(FitTexts, GrowthMovesWhatStandsBeyondAndWidensTheFrames) {
    QWidget window;
    window.setFixedSize(400, 200);
    auto* left = new QGroupBox(u"A"_qs, &window);
    left->setGeometry(0, 0, 100, 100);
    auto* combo = new QComboBox(left);
    combo->addItem(u"un testo troppo lungo per la casella"_qs);
    combo->setGeometry(8, 20, 80, 21);
    auto* right = new QGroupBox(u"B"_qs, &window);
    right->setGeometry(107, 0, 200, 100); // 7 pixels after A
    auto* under = new QPushButton(u"OK"_qs, &window);
    under->setGeometry(220, 150, 87, 25); // below B
    auto* label = new QLabel(u"Una didascalia su molte righe, che non ci sta"_qs, &window);
    label->setWordWrap(true);
    label->setGeometry(0, 120, 80, 13);
    auto* belowLabel = new QPushButton(u"Sotto"_qs, &window);
    belowLabel->setGeometry(0, 140, 80, 25);

    const int growth = combo->sizeHint().width() - 80;
    ASSERT_GT(growth, 0);
    look::fitTexts(&window);

    EXPECT_EQ(combo->width(), 80 + growth);
    EXPECT_EQ(left->width(), 100 + growth);
    EXPECT_EQ(right->geometry(), QRect(107 + growth, 0, 200, 100));
    EXPECT_EQ(under->x(), 220 + growth);
    EXPECT_EQ(window.width(), 400 + growth);
    EXPECT_GT(label->height(), 13);
    EXPECT_EQ(belowLabel->y(), 140 + label->height() - 13);
    EXPECT_EQ(window.height(), 200 + label->height() - 13);
}

// Free room between a grown control and the next one is taken first.
TEST(FitTexts, GrowthTakesFreeRoomBeforeMovingAnything) {
    QWidget window;
    window.setFixedSize(400, 40);
    auto* report = new QCheckBox(u"Una casella con una didascalia lunga"_qs, &window);
    report->setGeometry(0, 10, 60, 19);
    auto* far = new QPushButton(u"Fine"_qs, &window);
    far->setGeometry(300, 10, 90, 25);
    const int growth = report->sizeHint().width() - 60;
    ASSERT_GT(growth, 0);
    ASSERT_LT(60 + growth, 300 - 12);
    look::fitTexts(&window);
    EXPECT_EQ(report->width(), 60 + growth);
    EXPECT_EQ(far->x(), 300);
    EXPECT_EQ(window.size(), QSize(400, 40));
}

TEST(WindowPlacement, AWindowIsMovedInsideTheAreaTopFirst) {
    const QRect area(0, 30, 640, 370); // a panel across the top
    struct Case {
        QPoint wanted;
        QSize size;
        QPoint placed;
    } cases[] = {
        {{100, 100}, {300, 200}, {100, 100}}, // fits where it is
        {{-50, -64}, {300, 200}, {0, 30}},    // above and left of the area
        {{500, 300}, {300, 200}, {340, 200}}, // past the right and bottom edges
        {{80, -64}, {477, 464}, {80, 30}},    // taller than the area: its top stays in
        {{-10, 0}, {700, 464}, {0, 30}},      // larger both ways
    };
    for (const Case& c : cases)
        EXPECT_EQ(look::placeInside(c.wanted, c.size, area), c.placed)
            << c.wanted.x() << ',' << c.wanted.y() << ' ' << c.size.width() << 'x'
            << c.size.height();
}

// The first field has the keyboard focus as the window opens, so that typing
// goes there at once, whether the window fits the screen or scrolls (at
// scale factor 2 it scrolls: see below).
TEST_F(WindowLookTest, TheFirstFieldHasTheFocusAtStart) {
    frmMain main;
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2") {
        EXPECT_NE(main.findChild<QScrollArea*>(), nullptr) << "la finestra non scorre";
    }
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 60000))
        << "nessun campo ha il fuoco (scorre: " << (main.findChild<QScrollArea*>() != nullptr)
        << ")";
    EXPECT_EQ(QApplication::focusWidget(), main.txtDataEmissione)
        << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), u"01/03/2004"_qs);
    EXPECT_EQ(main.txtDataEmissione->text(), u"01/03/2004");
}

// At scale factor 2 the offscreen screen of 800x600 pixels is smaller than
// the main window: it opens with its top left corner inside all the same.
TEST_F(WindowLookTest, EveryWindowOpensInsideTheScreen) {
    frmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 60000));
    const QRect area = main.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(main.frameGeometry().topLeft()));

    // Every control within reach: on the screen, or a scroll away.
    if (auto* pane = main.findChild<QScrollArea*>()) {
        EXPECT_TRUE(area.contains(main.frameGeometry()));
        for (QWidget* control :
             std::initializer_list<QWidget*>{main.Command1, main.Check1, main.txtDataEmissione}) {
            const QRect inside(control->mapTo(pane->widget(), QPoint()), control->size());
            pane->ensureVisible(inside.center().x(), inside.center().y(), control->width() / 2 + 1,
                                control->height() / 2 + 1);
            const QRect shown(control->mapTo(pane->viewport(), QPoint()), control->size());
            EXPECT_TRUE(pane->viewport()->rect().contains(shown))
                << control->objectName().toStdString();
        }
    } else {
        EXPECT_TRUE(area.contains(main.frameGeometry()));
    }

    // The About window over its owner, inside the screen.
    frmAbout about(&main);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 60000));
    EXPECT_TRUE(area.contains(about.frameGeometry().topLeft()));
    const QRect wanted(main.frameGeometry().center() - QPoint(about.frameGeometry().width() / 2,
                                                              about.frameGeometry().height() / 2),
                       about.frameGeometry().size());
    // Within a pixel: the halves are rounded.
    EXPECT_LE(
        (about.frameGeometry().topLeft() - look::placeInside(wanted.topLeft(), wanted.size(), area))
            .manhattanLength(),
        2);
    about.close();

    QTest::keyClicks(main.txtValoreNominale, u"10000"_qs);
    QTest::keyClicks(main.txtPrezzoOperazione, u"98,5"_qs);
    QPoint commissionCorner(-1000, -1000);
    onNextModal([&](QWidget* commissions) {
        commissionCorner = commissions->frameGeometry().topLeft();
        commissions->close();
    });
    QTest::mouseClick(main.LblCommissioni, Qt::LeftButton);
    EXPECT_TRUE(area.contains(commissionCorner))
        << commissionCorner.x() << ',' << commissionCorner.y();
}

} // namespace
