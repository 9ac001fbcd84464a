#pragma once

// Hands a folder, a file, a web address or a "mailto:" address to the system, which opens it with
// whatever the user associates with it. The target goes over as one argument: no command line is
// ever built from it, so no character of a name can make it run anything.

#include <QString>

class QWidget;

namespace morvane {

// Above 32 when the system took the target, 32 or less when it did not (the Windows shell's
// convention, kept on every platform). The target is passed unchanged: no check that it exists, no
// quoting, no message. `owner` is the window the system's own messages belong to; may be null.
int ShellOpen(QWidget* owner, const QString& target);

} // namespace morvane
