/*
 * Shows modal message boxes and a folder dialog, both of which code can answer instead of a user.
 * While a recorder is set, messages go to it and no box opens. A preset folder answer serves one
 * SelectFolder call, after which the real dialog returns.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace morvane::dialogs {

namespace {
MessageRecorder g_recorder;
// Kept apart from the answer because a preset nullopt means a cancelled dialog, not a missing
// preset.
bool g_hasFolderAnswer = false;
std::optional<QString> g_folderAnswer;
QString g_lastInitialDir;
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
    QString shown = text;
    // Pairs go first: "a\r\nb" becomes one line break, where replacing lone '\r' first would make
    // two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

std::optional<QString> SelectFolder(QWidget* parent, const QString& title, const QString& initialDir) {
    // Stored before the preset check, so it is updated even when no dialog opens.
    g_lastInitialDir = initialDir;
    if (g_hasFolderAnswer) {
        g_hasFolderAnswer = false;
        return std::exchange(g_folderAnswer, std::nullopt);
    }
    QFileDialog dialog(parent, title, initialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// An empty recorder brings the message boxes back.
void SetMessageRecorder(MessageRecorder recorder) {
    g_recorder = std::move(recorder);
}

void SetNextFolderAnswer(std::optional<QString> answer) {
    g_hasFolderAnswer = true;
    g_folderAnswer = std::move(answer);
}

QString LastFolderDialogInitialDir() {
    return g_lastInitialDir;
}

} // namespace morvane::dialogs
