#pragma once

namespace morvane {

// The whole program: single-copy check, windows, event loop. Gives the exit status.
int RunMorvane(int argc, char** argv);

} // namespace morvane
