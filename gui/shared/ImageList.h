#pragma once

// The main window's pictures, shared by the buttons and menu items of every window by index.

#include <QIcon>

namespace morvane {

enum ImageIndex {
    kImgOpenFolder = 0,
    kImgCrossInCircle = 10,
    kImgPencil = 15,
    kImgHouse = 31,
    kImgInformation = 32,
    kImgCheckMark = 33,
    kImgCircularArrows = 40,
    kImgQuestionMark = 60,
};

// A 16 x 16 picture with alpha (and 32 x 32 for larger screens); an empty icon for an index that
// holds no picture.
QIcon Picture(int index);
// The program's own icon, for its windows.
QIcon ProgramIcon();

} // namespace morvane
