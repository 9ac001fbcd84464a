#pragma once

// The tree list's tests: a tree folder with A and B and a subfolder with C, where A is the tree
// Aldfaer used last.

#include "MainFormFixture.h"

#include "core/trees/FindTreeFiles.h"
#include "core/trees/TreePaths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include <string>
#include <vector>

namespace morvane::test {

inline QString CountCaption(qsizetype n) {
    return QStringLiteral("Aanwezige stambomen (%1) :").arg(n);
}

// A tree folder with A and B and a subfolder with C; A is the tree Aldfaer used last. History entries
// are written the way the search spells its results, so that the same tree from both sources gives
// the same text.
class TreeListTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        MakeFile("stambomen/A.aldf");
        MakeFile("stambomen/B.aldf");
        MakeFile("stambomen/sub/C.ALDF");
        MakeFile("stambomen/notes.txt");
    }

    std::string Tree(const std::string& name) const { return TempPath("stambomen/" + name); }

    // What the search below the last-used tree's folder finds, without the window.
    std::vector<std::string> AllTrees() const {
        std::vector<std::string> found;
        FindTreeFiles(found, TreeFolderOf(Tree("A.aldf")), "*.ald*");
        return found;
    }

    TMainForm& StartWith(bool selected, bool all, const std::vector<std::string>& history) {
        const std::string folder = MakeAldfaerFolder("Aldfaer", Tree("A.aldf"), history);
        WriteSettings("[Options]\r\ncAldfaerMap=" + folder + "\r\nmnSelected=" + (selected ? "1" : "0") +
                      "\r\nmnAllemaal=" + (all ? "1" : "0") + "\r\n");
        Start();
        Show();
        return *form;
    }

    QComboBox* Combo() const { return Controls().cbStambomen; }
    // The window the list drops down in.
    static QWidget* Popup(const QComboBox* combo) { return combo->view()->window(); }

    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < Combo()->count(); ++i) {
            out << Combo()->itemText(i);
        }
        return out;
    }

    void ExpectList(const QStringList& expected) const {
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(Combo()->currentIndex(), expected.isEmpty() ? -1 : 0);
        EXPECT_EQ(Combo()->currentText(), expected.isEmpty() ? QString() : expected.first());
        EXPECT_EQ(Controls().lbAantal->text(), CountCaption(expected.size()));
    }

    // The user picks entry `index`.
    void Choose(int index) const {
        Combo()->setCurrentIndex(index);
        emit Combo()->activated(index);
    }
};

} // namespace morvane::test
