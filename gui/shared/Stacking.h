#pragma once

// The help window stays on top of other programs' windows, so that it can be read beside Aldfaer.
// Any other window Morvane shows while such a window of its own is up must stay on top as well, or
// it opens underneath it, with the keyboard, out of the user's sight.

class QWidget;

namespace morvane {

// Gives `window`, about to be shown, the stays-on-top hint exactly when another shown window of the
// program has it. Called for each window before it is shown; a window already shown with the hint
// it needs is left alone.
void KeepInFrontOfOwnWindows(QWidget* window);

} // namespace morvane
