// TMainForm: the tree's modification time shown, remembered and reset, and the manual date entry.

#include "core/filetime/FileDate.h"
#include "core/filetime/RememberedTime.h"
#include "core/trees/TreePaths.h"
#include "gui/mainwindow/DateTexts.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/ShownText.h"
#include "gui/shared/Version.h"
#include "ui_MainForm.h"

#include <QStyleOptionGroupBox>

using morvane::ShownText;

namespace {

std::uint16_t Field(const QSpinBox* editor) {
    return static_cast<std::uint16_t>(editor->value());
}

// How far the style puts the end of the title beyond the group box; 0 or less when it fits.
int TitleOverflow(const QGroupBox* group, const QString& title) {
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
    int room = group->fontMetrics().horizontalAdvance(name);
    for (int overflow = TitleOverflow(group, title); overflow > 0 && room > 0; overflow = TitleOverflow(group, title)) {
        room -= overflow;
        title = prefix + group->fontMetrics().elidedText(name, Qt::ElideMiddle, room);
    }
    return title;
}

} // namespace

void TMainForm::RefreshTreeDate() {
    const QString name = ShownText(morvane::FileNamePart(CurrentTree));
    setWindowTitle(QStringLiteral("Morvane " MORVANE_VERSION " | ") + name);
    QLabel* display = ui_->TimeDisplay;
    // A tree without a readable time leaves the time remembered before.
    if (const std::optional<morvane::RememberedTime> read = morvane::RememberedTime::Read(SelectedTree)) {
        remembered_ = *read;
        rememberedContent_ = morvane::PendingFingerprint(contentReader_, SelectedTree);
        display->setText(morvane::FileTimeText(remembered_.value()));
    } else {
        display->setText(QStringLiteral("geen datum gevonden"));
    }
    display->resize(display->sizeHint().width(), display->height());
    PlaceArrow();
    ui_->GroupBox2->setTitle(FittedTitle(ui_->GroupBox2, QStringLiteral("2) laatste wijzigingsdatum van: "), name));
}

void TMainForm::PlaceArrow() {
    // The arrow spans the room between the time display (which sizes itself to its text) and the button.
    const int gap = ui_->TimeDisplay->x();
    const int left = ui_->TimeDisplay->geometry().right() + 1 + gap / 2;
    const int right = ui_->btnReset->x() - gap / 2;
    ShapeLine* arrow = ui_->ShapeLine1;
    arrow->setGeometry(left, arrow->y(), std::max(0, right - left), arrow->height());
}

void TMainForm::ShowFileDateError() {
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Error,
                                  QStringLiteral("Bestandsdatum  kan niet aangepast worden,") + QLatin1Char('\r') +
                                      QStringLiteral("read only of een andere fout"));
    OfferReadOnlyRecovery();
}

namespace {
// A reading the file changed under (Aldfaer saving just then) is made again before the change counts.
constexpr int kReadingsOfAChangingTree = 3;
} // namespace

bool TMainForm::AskResetOverChangedContents() {
    return morvane::dialogs::AskYesNo(
        this, QStringLiteral("De inhoud van ") + ShownText(morvane::FileNamePart(SelectedTree)) +
                  QStringLiteral(" is veranderd sinds Morvane de datum onthield.") + QLatin1Char('\r') +
                  QStringLiteral("Met de oude datum kan een synchronisatie- of back-upprogramma deze wijzigingen "
                                 "overslaan.") +
                  QLatin1Char('\r') + QLatin1Char('\r') + QStringLiteral("Toch de oude datum terugzetten?"));
}

bool TMainForm::ConfirmResetOverChangedContents(std::optional<morvane::platform::FileStamp>& unchangedSince) {
    // Contents unknown then or now give no grounds to ask: the reset goes ahead as it always did.
    // A wait the user cancels sets nothing.
    unchangedSince.reset();
    const QString label = QStringLiteral("De inhoud van de stamboom wordt vergeleken...");
    if (rememberedContent_.file() != SelectedTree) {
        return true;
    }
    if (!rememberedContent_.Await(this, label)) {
        return false;
    }
    const std::optional<morvane::ContentReading> before = rememberedContent_.result();
    if (!before) {
        return true;
    }
    // Read while the file changed, or begun after its time had moved: the tree changed after its time
    // was remembered, and these bytes may already hold the edit.
    if (!before->BelongsTo(remembered_.exact())) {
        return AskResetOverChangedContents();
    }
    std::optional<morvane::ContentReading> now;
    for (int reading = 0; reading < kReadingsOfAChangingTree; ++reading) {
        const morvane::PendingFingerprint pending(contentReader_, SelectedTree);
        if (!pending.Await(this, label)) {
            return false;
        }
        now = pending.result();
        if (!now || now->Steady()) {
            break;
        }
    }
    if (!now) {
        return true;
    }
    if (!now->Steady() || now->fingerprint != before->fingerprint) {
        return AskResetOverChangedContents();
    }
    // What was compared must still be there when the time is written.
    unchangedSince = now->stamps.after;
    return true;
}

void TMainForm::ResetTreeDate() {
    CurrentTree = lastUsedTree_;
    SelectedTree = CurrentTree;
    // The remembered time belongs to the file it was read from; never write it onto another tree.
    if (SelectedTree != remembered_.file()) {
        ShowFileDateError();
        return;
    }
    std::optional<morvane::platform::FileStamp> unchangedSince;
    if (!ConfirmResetOverChangedContents(unchangedSince)) {
        return;
    }
    const bool exact = ui_->mnExactReset->isChecked();
    const auto setTime = [this, exact](const morvane::platform::FileStamp* guard) {
        return exact ? morvane::SetTreeFileTime(SelectedTree, remembered_.exact(), guard)
                     : morvane::SetTreeFileDate(SelectedTree, remembered_.packed(), guard);
    };
    morvane::TimeSet result = setTime(unchangedSince ? &*unchangedSince : nullptr);
    // Saved after the comparison: an edit like any other.
    if (result == morvane::TimeSet::FileChanged) {
        if (!AskResetOverChangedContents()) {
            return;
        }
        result = setTime(nullptr);
    }
    if (result != morvane::TimeSet::Done) {
        ShowFileDateError();
        return;
    }
    RefreshTreeDate();
    DateToEditors();
}

void TMainForm::IdleUpdate() {
    ui_->btnReset->setEnabled(ResetEnabled);
}

void TMainForm::DateToEditors() {
    const morvane::TDateTime remembered = remembered_.value();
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
morvane::TDateTime ComposedDateTime(const Ui::TMainForm& ui) {
    return morvane::SafeEncodeDateTime(Field(ui.seYearModified), Field(ui.seMonthModified), Field(ui.seDayModified),
                                       Field(ui.seHourModified), Field(ui.seMinuteModified), Field(ui.seSecondModified),
                                       Field(ui.seMillisecondModified));
}
} // namespace

void TMainForm::seChange() {
    const morvane::TDateTime value = ComposedDateTime(*ui_);
    ui_->seDayModified->setMaximum(morvane::DaysInMonthOf(value));
    ui_->Label11->setText(morvane::PreviewText(value));
}

void TMainForm::btnSetClick() {
    // Windows lets nobody set the time of a file that is open for reading, Morvane's own reading of the
    // tree's contents included: that reading ends first, and is kept for the next reset.
    if (rememberedContent_.file() == SelectedTree &&
        !rememberedContent_.Await(this, QStringLiteral("De inhoud van de stamboom wordt gelezen..."))) {
        return;
    }
    const morvane::PackedFileDate packed = morvane::PackFileDate(ComposedDateTime(*ui_));
    if (morvane::SetTreeFileDate(SelectedTree, packed) != morvane::TimeSet::Done) {
        ShowFileDateError();
    }
}
