#pragma once

// What the folder and link commands hand to the system, recorded instead of opened while the object
// lives. On POSIX they reach Qt's desktop opener and are recorded as UrlRecorder records them. On
// Windows they reach the shell (ShellExecuteW), which for this process finds a recorder program
// (win32/ShellRecorder.cpp) registered for folders and for web and mail addresses in place of the
// user's programs, and starts it as it would start those: the test sees what the shell hands on.

#include <QString>
#include <QStringList>

#include <memory>

namespace morvane::test {

class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    // The next target handed over, as the system got it: a folder as its path, a link as its address.
    // On Windows the recorder runs as a process of its own, so this waits for it (up to 10 s). Empty
    // when nothing came.
    QString Next();
    // What else was handed over: on Windows after a moment's grace for a recorder still starting.
    QStringList Rest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace morvane::test
