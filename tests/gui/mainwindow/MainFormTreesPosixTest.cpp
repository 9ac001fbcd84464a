// The folder box and the tree list with names only POSIX allows: a line break in a folder's name, a
// tree's name that is no valid UTF-8.

#include "MainFormFolderFixture.h"
#include "MainFormTreeListFixture.h"

namespace morvane::test {
namespace {

// Linux allows a line break in a folder name. The run uses the folder; the settings keep the stored
// one, and the writes after it still land, with no line added or cut.
TEST_F(FolderTest, FolderWithALineBreakServesTheRunButIsNotStored) {
    const std::string broken = MakeAldfaerFolder("Ald\nNieuw", treeB, {treeB});
    StartIn(folderA);
    Controls().edAldMap->setText(Q(broken));
    PressEnterInFolderBox();
    EXPECT_EQ(form->session().aldfaerFolder(), broken);
    Finish();
    const std::string settings = ReadSettings();
    EXPECT_NE(settings.find("\r\ncAldfaerMap=" + folderA + "\r\nmnSelected=1\r\nmnAllemaal=0\r\nGrKl=0\r\n"),
              std::string::npos)
        << settings;
    EXPECT_EQ(settings.find("Nieuw"), std::string::npos) << settings;
}

// An entry keeps its path's bytes: a name that is no valid UTF-8 is listed with a replacement
// character, and choosing it reads that very file.
TEST_F(TreeListTest, ChoiceUsesTheEntrysPathAsRead) {
    const std::string odd = MakeFile("stambomen/Caf\xE9.aldf");
    SetWallMTime(odd, {2001, 2, 3, 4, 5, 6});
    StartWith(true, false, {Tree("A.aldf"), odd});
    ASSERT_EQ(Combo()->count(), 2);
    EXPECT_EQ(Combo()->itemText(1), Q(odd));
    Choose(1);
    EXPECT_EQ(form->session().selectedTree(), odd);
    EXPECT_NE(Controls().TimeDisplay->text(), QStringLiteral("geen datum gevonden"));
    EXPECT_EQ(Controls().seYearModified->value(), 2001);
}

} // namespace
} // namespace morvane::test
