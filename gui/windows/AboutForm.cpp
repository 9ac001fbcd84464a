/*
 * Builds a fixed-size dialog of two pages from its generated form, colours and fills it, and opens
 * links through the shell from its buttons. The constructor does the one-time work, while the
 * version texts and the choice of page are set again at each window activation. Resize events of
 * the pages come in through an event filter, which puts the right-hand buttons back in place. Keys
 * pass through the dialog's own handler, except the one that would cancel it.
 */
#include "gui/windows/AboutForm.h"

#include "gui/shared/ImageList.h"
#include "gui/shared/Scaling.h"
#include "gui/shared/ShellOpen.h"
#include "gui/shared/Version.h"
#include "gui/windows/Credits.h"
#include "gui/windows/Links.h"
#include "ui_AboutForm.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>

namespace {

constexpr int kRightMargin = 18; // design units, from a page's right edge

// The palette is a copy, so it has to be set back on the widget. Without a colour group, setColor
// changes the active, inactive and disabled colours alike.
void SetTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// The inline style names its own font, size and colour, so the window's font set in the
// constructor does not reach this text.
const char* const kDescription =
    "<p style=\"font-family:'Segoe UI'; font-size:10pt; color:#808080;\"><b>Morvane</b> is een eenvoudig "
    "Windows-programma om eenvoudig de modified datum en tijd van een stamboombestand terug te zetten om te kunnen "
    "synchroniseren.</p>";

const char* const kQtDescription =
    "<p style=\"font-family:'Segoe UI'; font-size:10pt;\"><b>Qt</b> is a cross-platform framework for "
    "applications with graphical user interfaces, written in C++. One source code runs on Windows, Linux, macOS "
    "and other systems and looks native on each. Qt was first released in 1995 by the Norwegian company "
    "Trolltech; today The Qt Company and the Qt Project develop it, under open-source and commercial "
    "licences.</p>"
    "<p style=\"font-family:'Segoe UI'; font-size:10pt; font-style:italic;\">Source: Wikipedia, the free "
    "encyclopedia, article \"Qt (software)\".</p>";

} // namespace

// The order matters: setupUi creates the widgets that everything after it uses, and the size is
// fixed only after scaling, or the window would be held at its design size.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAboutForm>()) {
    ui_->setupUi(this);
    // A dialog frame without a close box or system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window's font is 15 design pixels high; its controls that name no size of their own inherit it.
    QFont windowFont = font();
    windowFont.setPixelSize(15);
    setFont(windowFont);
    morvane::ScaleFromDesign(this);
    setFixedSize(size());

    SetTextColor(ui_->BCLabel1, QPalette::WindowText, QColor(223, 0, 0));
    auto* shadow = new QGraphicsDropShadowEffect(ui_->BCLabel1);
    shadow->setColor(QColor(180, 180, 180));
    shadow->setOffset(morvane::FromDesign(4), morvane::FromDesign(4));
    shadow->setBlurRadius(5);
    // The label takes ownership of the effect and deletes it.
    ui_->BCLabel1->setGraphicsEffect(shadow);

    for (QWidget* label : {ui_->Label1, ui_->Label2, ui_->Label3}) {
        SetTextColor(label, QPalette::WindowText, QColor(88, 88, 88));
    }
    SetTextColor(ui_->Label17, QPalette::WindowText, QColor(128, 128, 128));
    for (QWidget* button : {ui_->BitBtn2, ui_->BitBtn3}) {
        SetTextColor(button, QPalette::ButtonText, QColor(72, 72, 72));
    }
    // The description lies on the page itself, without a box of its own.
    for (QTextBrowser* memo : {ui_->RichMemo1, ui_->RichMemo2}) {
        // The viewport is a widget of its own that paints the area behind the text, so clearing
        // the background of the browser alone would not be enough.
        memo->viewport()->setAutoFillBackground(false);
        memo->setAttribute(Qt::WA_TranslucentBackground);
        memo->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    }
    ui_->RichMemo2->setHtml(QString::fromUtf8(kDescription));
    ui_->RichMemo1->setHtml(QString::fromUtf8(kQtDescription));

    ui_->btnOK->setIcon(morvane::Picture(morvane::kImgCheckMark));
    ui_->BitBtn2->setIcon(morvane::Picture(morvane::kImgHouse));
    ui_->BitBtn3->setIcon(morvane::Picture(morvane::kImgPencil));
    ui_->btnIde->setText(morvane::credits::IdeName());
    ui_->btnCompiler->setText(morvane::credits::CompilerName());
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then press
    // one of them. Both properties are cleared, on every button the form has created, so that none
    // becomes the default when the window is shown.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // The buttons on the right keep their distance to the page's edge, whatever width the style
    // gives the pages.
    ui_->TabSheet1->installEventFilter(this);
    ui_->TabSheet2->installEventFilter(this);

    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { Open(morvane::links::kHomePage); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { Open(morvane::links::kContact); });
    connect(ui_->btnIde, &QPushButton::clicked, this, [this] { Open(morvane::links::kQt); });
    connect(ui_->btnCompiler, &QPushButton::clicked, this, [this] { Open(morvane::links::kCompiler); });
    // Fills the texts before the first show, without waiting for an activation event.
    FormActivate();
}

// Defined here, where the Ui class is complete; in the header it is only declared, and unique_ptr
// cannot delete an incomplete type.
TAboutForm::~TAboutForm() = default;

// Also runs when the user comes back from another program: after a link on the second page has
// brought a browser to the front, the dialog returns on its first page.
void TAboutForm::FormActivate() {
    ui_->BCLabel1->setText(QStringLiteral("Morvane " MORVANE_VERSION));
    // The colons stand in one column, the 14th character.
    ui_->Label1->setText(QStringLiteral("programmanaam: Morvane"));
    // Seven spaces and the six letters of "versie" make 13, the length of "programmanaam", so the
    // colon comes 14th. The column is straight only in a font with characters of equal width.
    ui_->Label2->setText(QStringLiteral("       versie: " MORVANE_VERSION));
    ui_->Label3->setText(QStringLiteral("    copyright: 2026, de makers van Morvane"));
    ui_->Label17->setText(morvane::credits::ToolsLine());
    ui_->cyPageControl1->setCurrentIndex(0);
}

bool TAboutForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return QDialog::event(event);
}

// Installed on both pages. Whichever page is resized, both buttons are placed again; the page
// already has its new width when the event arrives. The base class's result is returned so that
// the page still gets the event.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        AlignRightButtons();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::Open(const char* target) {
    // The system's own message, if any, is all the user gets when it cannot open the link.
    morvane::ShellOpen(this, QString::fromUtf8(target));
}

void TAboutForm::AlignRightButtons() {
    const int margin = morvane::FromDesign(kRightMargin);
    // On a page 400 wide, with a margin of 18 and a button of 100, the button's left edge comes at
    // 282. The casts give the braced list a single element type, which the loop needs.
    for (QWidget* button : {static_cast<QWidget*>(ui_->BitBtn3), static_cast<QWidget*>(ui_->btnCompiler)}) {
        button->move(button->parentWidget()->width() - margin - button->width(), button->y());
    }
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the window.
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's handler would reject the dialog on this key, so it must not be reached.
        event->ignore();
        return;
    }
    // Enter gets here too, but finds no default button to press.
    QDialog::keyPressEvent(event);
}
