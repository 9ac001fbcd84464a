/*
 * Clears the read-only attribute of one file per click and tells whether that worked. The path is
 * asked from the callback each time and not kept, so a changed selection needs no notice to this
 * window.
 */
#include "gui/windows/ResetForm.h"

#include "core/platform/Platform.h"
#include "gui/shared/Dialogs.h"
#include "gui/shared/ImageList.h"
#include "gui/shared/Scaling.h"
#include "ui_ResetForm.h"

namespace platform = morvane::platform;

TResetForm::TResetForm(std::function<std::string()> selectedTree, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TResetForm>()), selectedTree_(std::move(selectedTree)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    morvane::ScaleFromDesign(this);
    // Comes after the scaling, so that the scaled size is the one fixed.
    setFixedSize(size());
    ui_->btnClose->setIcon(morvane::Picture(morvane::kImgCheckMark));
    connect(ui_->btnResetReadOnly, &QPushButton::clicked, this, &TResetForm::btnResetReadOnlyClick);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

TResetForm::~TResetForm() = default;

void TResetForm::btnResetReadOnlyClick() {
    const std::string path = selectedTree_();
    const std::uint32_t attributes = platform::GetFileAttributes(path);
    // A file that cannot be looked up is reported, not written to.
    const bool unreadable = attributes == platform::kInvalidAttributes;
    // The lookup failure is ruled out first, since kInvalidAttributes is a marker whose bits say
    // nothing about the file. A file that is not read-only ends here without any message.
    if (!unreadable && (attributes & platform::kReadOnly) == 0) {
        return;
    }
    // Every other attribute is written back as it was read.
    const bool done =
        !unreadable && platform::SetFileAttributes(path, attributes & ~std::uint32_t{platform::kReadOnly});
    morvane::dialogs::ShowMessage(this, morvane::dialogs::Kind::Plain,
                                  done ? QStringLiteral("gelukt") : QStringLiteral("mislukt"));
}
