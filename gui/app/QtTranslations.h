#pragma once

namespace morvane {

// Makes Qt's own dialogs and buttons (the folder dialog, "Annuleren", ...) speak Dutch, as the rest of
// the program does, whatever the system's language. Without Qt's translation files installed, they
// stay in English. Call once, after the application object exists.
void InstallDutchQtTranslations();

} // namespace morvane
