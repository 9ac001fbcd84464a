#include "gui/windows/AdresForm.h"

#include "gui/shared/ImageList.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/ShellOpen.h"
#include "gui/windows/Credits.h"
#include "gui/windows/Links.h"
#include "ui_AdresForm.h"

#include <QLinearGradient>

TAdresForm::TAdresForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TAdresForm>()) {
    ui_->setupUi(this);
    // A dialog frame without a close box or system menu; a plain widget, so no key closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    morvane::ScaleFromDesign(this);
    setFixedSize(size());

    // The title band: dark grey on white shading to light grey.
    QLinearGradient shade(0, 0, 0, 1);
    shade.setCoordinateMode(QGradient::ObjectMode);
    shade.setColorAt(0, Qt::white);
    shade.setColorAt(1, QColor(228, 228, 228));
    QPalette title = ui_->cyLabel1->palette();
    title.setBrush(QPalette::Window, shade);
    title.setColor(QPalette::WindowText, QColor(81, 81, 81));
    ui_->cyLabel1->setPalette(title);

    for (QPushButton* link : {ui_->btnHomePage, ui_->btnAldfaer, ui_->btnCompiler, ui_->btnIde}) {
        link->setIcon(morvane::Picture(morvane::kImgHouse));
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, QColor(72, 72, 72));
        link->setPalette(palette);
    }
    ui_->btnCompiler->setText(QStringLiteral("Homepage ") + morvane::credits::CompilerName());
    ui_->btnIde->setText(QStringLiteral("Homepage ") + morvane::credits::IdeName());
    ui_->BitBtn2->setIcon(morvane::Picture(morvane::kImgPencil));
    ui_->BitBtn1->setIcon(morvane::Picture(morvane::kImgCheckMark));

    // "OK" comes first in the tab order and has the focus when the window opens.
    ui_->BitBtn1->setFocus();
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui_->btnHomePage, &QPushButton::clicked, this, [this] { Open(morvane::links::kHomePage); });
    connect(ui_->btnAldfaer, &QPushButton::clicked, this, [this] { Open(morvane::links::kAldfaer); });
    connect(ui_->btnCompiler, &QPushButton::clicked, this, [this] { Open(morvane::links::kCompiler); });
    connect(ui_->btnIde, &QPushButton::clicked, this, [this] { Open(morvane::links::kQt); });
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { Open(morvane::links::kContact); });
}

TAdresForm::~TAdresForm() = default;

void TAdresForm::Open(const char* target) {
    // The system's own message, if any, is all the user gets when it cannot open the link.
    morvane::ShellOpen(window(), QString::fromUtf8(target));
}
