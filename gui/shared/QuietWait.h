#pragma once

// Waiting on the window's thread for work done on another. A short wait passes quietly; a longer one
// gets a modal window over the program, from which the user can stop waiting.

#include <functional>
#include <memory>

class QWidget;

namespace morvane {

// A wait this short passes without a window flashing up.
inline constexpr int kQuietWaitMs = 300;

// Makes the window a longer wait shows; its cancel or stop calls `stop`. Made only when needed.
using WaitWindowMaker = std::function<std::unique_ptr<QWidget>(const std::function<void()>& stop)>;

// Waits until `finished()`, asked on this thread, says the work is done. For the first kQuietWaitMs the
// program's windows keep painting while the user's clicks and keys wait. Then the window `makeWindow`
// gives is shown application modal, in front of the program's own windows, until the work is done or
// the window stops the wait. True when the work is done, false when the user stopped waiting.
bool AwaitQuietly(const std::function<bool()>& finished, const WaitWindowMaker& makeWindow);

} // namespace morvane
