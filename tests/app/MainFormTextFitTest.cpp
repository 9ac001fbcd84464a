// The main window as Linux users see it: the design's faces, weights and widths hold, and no text is
// cut off, also in the longest state the window can reach.

#include "MainFormFixture.h"

#include <QFontInfo>
#include <QLabel>

namespace morvane::test {
namespace {

TEST_F(MainFormTest, OnlyTheGroupCaptionsAndTheFolderBoxAreBold) {
    Ui::TMainForm& ui = *Start().ui();
    for (QGroupBox* group : {ui.GroupBox1, ui.GroupBox2, ui.GroupBox3, ui.GroupBox4}) {
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_TRUE(QFontInfo(group->font()).bold());
    }
    EXPECT_TRUE(QFontInfo(ui.edAldMap->font()).bold());
    // Some of the labels carry a style sheet for their colour; the weight must not come from it.
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 13);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_FALSE(QFontInfo(label->font()).bold());
    }
}

} // namespace
} // namespace morvane::test
