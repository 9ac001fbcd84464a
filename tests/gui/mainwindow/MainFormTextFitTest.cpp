// The main window as its users see it, with the fonts standing in for Windows' faces on Linux and
// under Wine: the design's weights hold, and no text is cut off, also in the longest state the window
// can reach.

#include "MainFormFixture.h"

#include "gui/shared/ElidedLabel.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/Version.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace morvane::test {
namespace {

TEST_F(MainFormTest, OnlyTheGroupCaptionsAndTheFolderBoxAreBold) {
    const MainControls ui(Start());
    for (QGroupBox* group : {ui.GroupBox1, ui.GroupBox2, ui.GroupBox3, ui.GroupBox4}) {
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_TRUE(QFontInfo(group->font()).bold());
    }
    EXPECT_TRUE(QFontInfo(ui.edAldMap->font()).bold());
    // Some of the labels carry a style sheet for their colour; the weight must not come from it.
    const QList<QLabel*> labels = ui.centralwidget->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 13);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_FALSE(QFontInfo(label->font()).bold());
    }
}

// Where QLabel draws a single line: its contents less the margin, and less half an "x" on the aligned
// side when it has a frame and no indent of its own.
int LabelRoom(const QLabel* label) {
    int indent = label->indent();
    if (indent < 0) {
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    }
    if (label->alignment() & Qt::AlignHCenter) {
        indent = 0;
    }
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

// Where QLineEdit draws its text: the style's contents rectangle less the text margins and the 2 pixels
// it keeps free on each side.
int LineEditRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return contents.marginsRemoved(edit->textMargins()).width() - 2 * 2;
}

int ButtonRoom(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

QRect TitleRect(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

// The design measured its texts at the font's own widths. Windows' GDI gives each glyph a whole
// pixel's advance instead, which makes a line of Tahoma's digits a few pixels wider; this is what
// that rounding adds to the label's text (0 where advances keep their fractions, as on Linux).
int WholePixelExcess(const QLabel* label) {
    QFont exact = label->font();
    exact.setHintingPreference(QFont::PreferNoHinting);
    const qreal own = QFontMetricsF(exact).horizontalAdvance(label->text());
    return std::max(0, static_cast<int>(std::ceil(label->fontMetrics().horizontalAdvance(label->text()) - own)));
}

// Every text of the window shown whole: the visible labels, buttons, edit boxes, spin editors and
// group captions. A path label may elide (then what it shows must fit); the folder box may scroll a
// long path (then it shows the path's start).
void ExpectNoTextCutOff(const TMainForm& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
        const auto* elided = qobject_cast<const ElidedLabel*>(label);
        const QString shown = elided != nullptr ? elided->displayedText() : label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), LabelRoom(label));
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) {
            continue;
        }
        SCOPED_TRACE(button->objectName().toStdString() + ": " + button->text().toStdString());
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + icon, ButtonRoom(button));
    }
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) != nullptr) {
            continue;
        }
        SCOPED_TRACE(edit->objectName().toStdString() + ": " + edit->text().toStdString());
        // QLineEdit scrolls unless the text and the cursor fit.
        if (edit->fontMetrics().horizontalAdvance(edit->text()) + 1 > LineEditRoom(edit)) {
            EXPECT_EQ(edit->objectName(), QStringLiteral("edAldMap"));
            EXPECT_EQ(edit->cursorPosition(), 0);
        }
    }
    for (const QAbstractSpinBox* box : window.findChildren<QAbstractSpinBox*>()) {
        if (!box->isVisible()) {
            continue;
        }
        const QLineEdit* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        SCOPED_TRACE(box->objectName().toStdString() + ": " + edit->text().toStdString());
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()) + 1, LineEditRoom(edit));
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
        if (!group->isVisible()) {
            continue;
        }
        SCOPED_TRACE(group->objectName().toStdString() + ": " + group->title().toStdString());
        // The style sizes the caption's place to its text (trailing blanks draw nothing).
        const QRect title = TitleRect(group);
        EXPECT_TRUE(group->rect().contains(title)) << title.right() << " > " << group->rect().right();
    }
}

// The longest state: 50,001 trees in the list (all-trees mode over folders of empty tree files), the
// last-used and chosen tree with a long name, and the year editor at 2024 and at both ends of its range.
TEST_F(MainFormTest, NoTextIsCutOffInTheLongestState) {
    // Dutch day and month names in the preview line, as the users have them.
    struct DutchLocale {
        QLocale previous;
        DutchLocale() { QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands)); }
        ~DutchLocale() { QLocale::setDefault(previous); }
    } dutch;
    const std::string longName =
        "Stamboom van de familie Van der Heijden-Oosterhuis en aanverwante geslachten 1650-2024.aldf";
    const std::string tree = MakeFile("stambomen/" + longName);
    // In folders of 250: Windows looks a new name up without regard to case, which under Wine reads the
    // whole folder each time.
    for (int i = 0; i < 50'000; ++i) {
        const std::string folder = "stambomen/alle/" + std::to_string(i / 250);
        if (i % 250 == 0) {
            std::filesystem::create_directories(ToFsPath(TempPath(folder)));
        }
        std::ofstream(ToFsPath(TempPath(folder + "/T" + std::to_string(100'000 + i) + ".aldf")));
    }
    WriteSettings("[Options]\r\ncAldfaerMap=" + MakeAldfaerFolder("Aldfaer", tree) +
                  "\r\nmnSelected=0\r\nmnAllemaal=1\r\n");
    TMainForm& f = Start();
    const MainControls ui(f);
    Show();
    ASSERT_EQ(ui.cbStambomen->count(), 50'001);
    ASSERT_EQ(ui.lbAantal->text(), QStringLiteral("Aanwezige stambomen (50001) :"));
    const int chosen = ui.cbStambomen->findText(QString::fromStdString(longName), Qt::MatchEndsWith);
    ASSERT_GE(chosen, 0);
    ui.cbStambomen->setCurrentIndex(chosen);
    emit ui.cbStambomen->activated(chosen);
    ASSERT_TRUE(ui.Label1->isEnabled());
    ASSERT_EQ(f.windowTitle(), QStringLiteral("Morvane " MORVANE_VERSION " | ") + QString::fromStdString(longName));
    // Both path labels are too short for their path here: what they show is elided, what they hold is not.
    for (const ElidedLabel* label :
         {qobject_cast<ElidedLabel*>(ui.Label1), qobject_cast<ElidedLabel*>(ui.stLastDatabaseName)}) {
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->displayedText(), label->text());
    }
    EXPECT_EQ(ui.stLastDatabaseName->text(), QString::fromStdString(tree));

    for (const int year : {2024, 1899, 9999}) {
        SCOPED_TRACE("year " + std::to_string(year));
        ui.seYearModified->setValue(year);
        ui.seMonthModified->setValue(9);
        ui.seDayModified->setValue(30);
        ui.seHourModified->setValue(23);
        ui.seMinuteModified->setValue(58);
        ui.seSecondModified->setValue(58);
        ExpectNoTextCutOff(f);
    }

    // The editors' row: in order, apart, under their labels, and clear of "Pas datum aan".
    const QWidget* previous = nullptr;
    const std::pair<QSpinBox*, QLabel*> row[] = {{ui.seDayModified, ui.Label3},    {ui.seMonthModified, ui.Label4},
                                                 {ui.seYearModified, ui.Label5},   {ui.seHourModified, ui.Label6},
                                                 {ui.seMinuteModified, ui.Label7}, {ui.seSecondModified, ui.Label10}};
    for (const auto& [editor, label] : row) {
        SCOPED_TRACE(editor->objectName().toStdString());
        EXPECT_EQ(label->x(), editor->x());
        EXPECT_EQ(label->width(), editor->width());
        if (previous != nullptr) {
            EXPECT_GT(editor->x(), previous->geometry().right());
        }
        previous = editor;
    }
    EXPECT_LT(previous->geometry().right(), ui.btnSet->x());

    // The path labels hand back the whole path.
    ui.btnReopenStamboom->click();
    EXPECT_EQ(f.session().selectedTree(), tree);

    // With a time shown, the display is no wider than the design drew it, so the arrow keeps its
    // design length less the gaps beside it; on Windows less also what GDI's whole pixels add.
    ASSERT_TRUE(ui.TimeDisplay->text().contains(QLatin1Char(':')));
    const int rounding = WholePixelExcess(ui.TimeDisplay);
    EXPECT_LE(ui.TimeDisplay->geometry().right() + 1, FromDesign(250) + rounding);
    EXPECT_GE(ui.ShapeLine1->width(), FromDesign(94) - ui.TimeDisplay->x() - rounding);
    ExpectNoTextCutOff(f);
}

} // namespace
} // namespace morvane::test
