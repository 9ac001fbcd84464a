/*
 * Shows messages, yes/no questions and a folder choice as modal dialogs, unless a recorder or an
 * answer was set beforehand: then that is used and no window opens. The recorder and answerer stay
 * in force until replaced, while a folder answer serves one call. This state is held in file-wide
 * variables without a lock.
 */
#include "Dialogs.h"

#include "Stacking.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace morvane::dialogs {

namespace {
MessageRecorder g_recorder;
QuestionAnswerer g_answerer;
// Kept apart from the answer because an empty answer is valid too: it stands for a cancelled
// dialog.
bool g_hasFolderAnswer = false;
std::optional<QString> g_folderAnswer;
QString g_lastInitialDir;

QString WithLineBreaks(const QString& text) {
    QString shown = text;
    // The pair goes first; otherwise "\r\n" would become two line breaks. "a\r\nb\rc" gives three
    // lines.
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

void ShowMessage(QWidget* parent, Kind kind, const QString& text) {
    if (g_recorder) {
        g_recorder(kind, text);
        return;
    }
    QMessageBox box(parent);
    switch (kind) {
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Informatie"));
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Fout"));
        break;
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(QStringLiteral("Morvane"));
        break;
    }
    // Keeps a folder name with < or & in it from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(WithLineBreaks(text));
    box.setStandardButtons(QMessageBox::Ok);
    KeepInFrontOfOwnWindows(&box);
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text) {
    if (g_answerer) {
        return g_answerer(text);
    }
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Bevestigen"));
    box.setTextFormat(Qt::PlainText);
    box.setText(WithLineBreaks(text));
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nee"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("btnJa"));
    no->setObjectName(QStringLiteral("btnNee"));
    // Enter on opening, Escape and the close box all mean no, so yes has to be chosen on purpose.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    KeepInFrontOfOwnWindows(&box);
    box.exec();
    // exec() returns no standard button for buttons added by role, so the clicked one is compared.
    return box.clickedButton() == yes;
}

std::optional<QString> SelectFolder(QWidget* parent, const QString& title, const QString& initialDir) {
    g_lastInitialDir = initialDir;
    if (g_hasFolderAnswer) {
        g_hasFolderAnswer = false;
        return std::exchange(g_folderAnswer, std::nullopt);
    }
    QFileDialog dialog(parent, title, initialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setSizeGripEnabled(true);
    KeepInFrontOfOwnWindows(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void SetMessageRecorder(MessageRecorder recorder) {
    // An empty function brings the real message box back.
    g_recorder = std::move(recorder);
}

void SetQuestionAnswerer(QuestionAnswerer answerer) {
    g_answerer = std::move(answerer);
}

void SetNextFolderAnswer(std::optional<QString> answer) {
    g_hasFolderAnswer = true;
    g_folderAnswer = std::move(answer);
}

QString LastFolderDialogInitialDir() {
    return g_lastInitialDir;
}

} // namespace morvane::dialogs
