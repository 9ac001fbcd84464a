// TMainForm: the tree's modification time shown, remembered and reset, and the manual date entry.

#include "core/filetime/FileDate.h"
#include "core/filetime/RememberedTime.h"
#include "core/trees/TreePaths.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/shared/DateTexts.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/ShownText.h"
#include "gui/shared/Version.h"
#include "ui_MainForm.h"

#include <QStyleOptionGroupBox>

using morvane::ShownText;

namespace {

// The date and time encoders take 16-bit fields while a spin box holds an int; the cast checks
// nothing, so the value must lie within 0 to 65535.
std::uint16_t Field(const QSpinBox* editor) {
    return static_cast<std::uint16_t>(editor->value());
}

// How far the style puts the end of the title beyond the group box; 0 or less when it fits.
int TitleOverflow(const QGroupBox* group, const QString& title) {
    // The style is asked where it would draw this title, without the box having to carry it, so
    // several candidates can be measured before one is set.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = title;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    return label.right() - group->rect().right();
}

// The box cannot grow with the file name, so a name too long for it loses its middle.
QString FittedTitle(const QGroupBox* group, const QString& prefix, const QString& name) {
    QString title = prefix + name;
    // Starts at the full width of the name and shrinks by the measured overflow each pass: a 300
    // pixel name that sticks out 40 is retried at 260, and at 255 if 5 still stick out. Every pass
    // takes off at least one pixel, so the loop ends; once no room is left, the last title is
    // returned even if it does not fit.
    int room = group->fontMetrics().horizontalAdvance(name);
    for (int overflow = TitleOverflow(group, title); overflow > 0 && room > 0; overflow = TitleOverflow(group, title)) {
        room -= overflow;
        // Cuts the whole name anew each time, not the already shortened one, and leaves the prefix
        // intact.
        title = prefix + group->fontMetrics().elidedText(name, Qt::ElideMiddle, room);
    }
    return title;
}

} // namespace

void TMainForm::RefreshTreeDate() {
    const QString name = ShownText(morvane::FileNamePart(session_.selectedTree()));
    ShowTitle();
    QLabel* display = ui_->TimeDisplay;
    display->setText(session_.timeFound() ? morvane::FileTimeText(TimeTheResetWrites())
                                          : QStringLiteral("geen datum gevonden"));
    // The label must have its new width before PlaceArrow, which measures from its right edge.
    display->resize(display->sizeHint().width(), display->height());
    PlaceArrow();
    ui_->GroupBox2->setTitle(FittedTitle(ui_->GroupBox2, QStringLiteral("2) laatste wijzigingsdatum van: "), name));
}

// Follows the menu item's state at the moment of the call, so the time on display is the one a
// reset in the current mode would write.
morvane::TDateTime TMainForm::TimeTheResetWrites() const {
    const morvane::RememberedTime& remembered = session_.rememberedTime();
    // The exact reset writes the seconds as read, the other the even second below.
    return ui_->mnExactReset->isChecked() ? morvane::FileTimeToLocalDateTime(remembered.exact().ticks)
                                          : remembered.value();
}

void TMainForm::ShowTitle() {
    QString title =
        QStringLiteral("Morvane " MORVANE_VERSION " | ") + ShownText(morvane::FileNamePart(session_.selectedTree()));
    if (aldfaer_.running()) {
        title += QStringLiteral(" - Aldfaer is gestart");
    }
    setWindowTitle(title);
}

void TMainForm::PlaceArrow() {
    // The arrow spans the room between the time display (which sizes itself to its text) and the button.
    const int gap = ui_->TimeDisplay->x();
    // QRect::right() is the last pixel inside, hence the 1. A display at x 10 that is 100 wide,
    // with a button at 200, gives an arrow from 115 to 195.
    const int left = ui_->TimeDisplay->geometry().right() + 1 + gap / 2;
    const int right = ui_->btnReset->x() - gap / 2;
    ShapeLine* arrow = ui_->ShapeLine1;
    // A time text that reaches the button leaves an arrow of zero width, not a negative one.
    arrow->setGeometry(left, arrow->y(), std::max(0, right - left), arrow->height());
}

// Shared by the reset and the manual entry. The recovery window follows only after the message is
// closed, and only when the selected tree is read-only.
void TMainForm::ShowFileDateError() {
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Error,
                                  QStringLiteral("Bestandsdatum  kan niet aangepast worden,") + QLatin1Char('\r') +
                                      QStringLiteral("read only of een andere fout"));
    OfferReadOnlyRecovery();
}

bool TMainForm::AskResetOverChangedContents() {
    return morvane::dialogs::AskYesNo(
        this, QStringLiteral("De inhoud van ") + ShownText(morvane::FileNamePart(session_.selectedTree())) +
                  QStringLiteral(" is veranderd sinds Morvane de datum onthield.") + QLatin1Char('\r') +
                  QStringLiteral("Met de oude datum kan een synchronisatie- of back-upprogramma deze wijzigingen "
                                 "overslaan.") +
                  QLatin1Char('\r') + QLatin1Char('\r') + QStringLiteral("Toch de oude datum terugzetten?"));
}

// The mode is read once, so a second attempt after the question writes in the same mode as the
// first.
void TMainForm::ResetTreeDate() {
    const bool exact = ui_->mnExactReset->isChecked();
    morvane::ResetOutcome outcome = session_.Reset(exact);
    if (outcome == morvane::ResetOutcome::ContentsChanged) {
        if (!AskResetOverChangedContents()) {
            return;
        }
        // This outcome replaces the first one. Should it be ContentsChanged again, the switch
        // reports an error and does not ask a second time.
        outcome = session_.ResetOverChangedContents(exact);
    }
    switch (outcome) {
    case morvane::ResetOutcome::Done:
        RefreshTreeDate();
        DateToEditors();
        break;
    case morvane::ResetOutcome::Cancelled:
        break;
    case morvane::ResetOutcome::NotTheRememberedTree:
    case morvane::ResetOutcome::Refused:
    case morvane::ResetOutcome::ContentsChanged:
        ShowFileDateError();
        break;
    }
}

void TMainForm::UpdateResetButton() {
    ui_->btnReset->setEnabled(session_.resetEnabled());
}

void TMainForm::DateToEditors() {
    // The editors take the even second even when the exact reset is on, so a display ending in :07
    // goes with :06 here.
    const morvane::TDateTime remembered = session_.rememberedTime().value();
    const morvane::DateFields date = morvane::SafeDecodeDate(remembered);
    const morvane::TimeFields time = morvane::SafeDecodeTime(remembered);
    // The day's maximum goes before the day, so that the 31st of a long month is not cut first.
    ui_->seYearModified->setValue(date.year);
    ui_->seMonthModified->setValue(date.month);
    ui_->seDayModified->setMaximum(morvane::DaysInMonthOf(remembered));
    ui_->seDayModified->setValue(date.day);
    ui_->seHourModified->setValue(time.hour);
    ui_->seMinuteModified->setValue(time.minute);
    ui_->seSecondModified->setValue(time.second);
    ui_->seMillisecondModified->setValue(time.millisecond);
}

namespace {
// Both the preview and btnSetClick compose their time here, so the two cannot read the editors
// differently.
morvane::TDateTime ComposedDateTime(const Ui::TMainForm& ui) {
    return morvane::SafeEncodeDateTime(Field(ui.seYearModified), Field(ui.seMonthModified), Field(ui.seDayModified),
                                       Field(ui.seHourModified), Field(ui.seMinuteModified), Field(ui.seSecondModified),
                                       Field(ui.seMillisecondModified));
}
} // namespace

void TMainForm::seChange() {
    const morvane::TDateTime value = ComposedDateTime(*ui_);
    // The maximum follows the month and year entered; lowering it makes the spin box cut a day
    // beyond it.
    ui_->seDayModified->setMaximum(morvane::DaysInMonthOf(value));
    ui_->Label11->setText(morvane::PreviewText(value));
}

void TMainForm::btnSetClick() {
    // Only a refusal is reported here; other outcomes pass without a message.
    if (session_.Apply(ComposedDateTime(*ui_)) == morvane::ApplyOutcome::Refused) {
        ShowFileDateError();
    }
}
