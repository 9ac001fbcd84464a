#pragma once

// The window descriptions name Windows faces: "Segoe UI", "Segoe UI Semibold", "Tahoma" and "Consolas".
// Their layouts were drawn for those faces' widths, so where a face is missing it is mapped to an
// installed face of nearly the same widths, and the program's font becomes Segoe UI 9 pt, the GUI font
// of Windows. Call once, after the QApplication is made and before the first window.

#include <QString>

namespace morvane {

void UseDesignFonts();

// The face to ask for where a window names `designFamily`: its installed stand-in where this machine
// lacks it, else the face itself. Naming it directly spares Qt a search through all fonts for a face
// that is not there.
QString InstalledFamily(const QString& designFamily);

} // namespace morvane
