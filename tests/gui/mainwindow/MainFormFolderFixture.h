#pragma once

// The folder box's tests: two Aldfaer installations, each naming its own last-used tree.

#include "MainFormFixture.h"

#include <string>

namespace morvane::test {

inline QString NotAldfaer(const std::string& folder) {
    return Q(folder) + QLatin1Char('\r') + QStringLiteral("is geen Aldfaer folder");
}

// Two Aldfaer installations, each naming its own last-used tree; the window starts on the first.
class FolderTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        treeA = MakeFile("TreesA/Familie.aldf");
        treeB = MakeFile("TreesB/Andere.aldfx");
        folderA = MakeAldfaerFolder("AldA", treeA, {treeA});
        folderB = MakeAldfaerFolder("AldB", treeB, {treeB});
    }

    TMainForm& StartIn(const std::string& folder) {
        WriteSettings("[Options]\r\ncAldfaerMap=" + folder + "\r\n");
        return Start();
    }

    // What a choice in the tree list leaves in Label1.
    void MarkLabel1() const {
        Controls().Label1->setText(QStringLiteral("chosen"));
        Controls().Label1->setEnabled(true);
    }

    void ExpectOnFolder(const std::string& folder, const std::string& tree) const {
        EXPECT_EQ(form->session().aldfaerFolder(), folder);
        EXPECT_EQ(form->session().lastGoodFolder(), folder);
        EXPECT_EQ(Controls().edAldMap->text(), Q(folder));
        EXPECT_EQ(form->session().selectedTree(), tree);
        EXPECT_EQ(Controls().stLastDatabaseName->text(), Q(tree));
    }

    void ExpectLabel1(bool reset) const {
        EXPECT_EQ(Controls().Label1->text(), reset ? QStringLiteral("...") : QStringLiteral("chosen"));
        EXPECT_EQ(Controls().Label1->isEnabled(), !reset);
    }

    std::string treeA, treeB, folderA, folderB;
};

} // namespace morvane::test
