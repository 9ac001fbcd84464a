#pragma once

// Every message box, question and folder dialog of the program goes through here, so tests can
// record the messages and answer the questions and the folder dialog without a modal loop.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace morvane::dialogs {

enum class Kind { Information, Error, Plain };

// A modal box with one OK button. A carriage return in `text` shows as a line break.
void ShowMessage(QWidget* parent, Kind kind, const QString& text);

// A modal question with the buttons "Ja" and "Nee"; "Nee" is the default and also the answer of
// Escape and of the close box. True for "Ja".
bool AskYesNo(QWidget* parent, const QString& text);

// The modal select-folder dialog; the chosen folder, or nothing when the user cancelled.
std::optional<QString> SelectFolder(QWidget* parent, const QString& title, const QString& initialDir);

// Test seams. A recorder, while set, receives the messages instead of a box being shown.
using MessageRecorder = std::function<void(Kind, const QString&)>;
void SetMessageRecorder(MessageRecorder recorder);
// An answerer, while set, is asked the questions instead of a box being shown.
using QuestionAnswerer = std::function<bool(const QString&)>;
void SetQuestionAnswerer(QuestionAnswerer answerer);
// The next SelectFolder call returns this answer (nullopt = cancelled) without showing the dialog.
void SetNextFolderAnswer(std::optional<QString> answer);
// The initial folder the last SelectFolder call was given.
QString LastFolderDialogInitialDir();

} // namespace morvane::dialogs
