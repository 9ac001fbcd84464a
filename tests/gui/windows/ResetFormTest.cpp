/*
 * Checks the window that takes the read-only attribute off the selected tree. The form gets a
 * function instead of a path and asks it for the tree when the button is clicked, so a test steers
 * it through the selected field. The outcome is read in two places: the attributes on disk, and
 * the messages, which a recorder collects instead of showing them.
 */
#include "gui/windows/ResetForm.h"

#include "core/platform/Platform.h"
#include "gui/shared/Dialogs.h"
#include "tests/support/TempFolder.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

namespace platform = morvane::platform;
using morvane::test::TempFolder;

class ResetFormTest : public ::testing::Test {
protected:
    ResetFormTest() {
        // The recorder holds this fixture and is shared by the whole program, so the destructor
        // takes it away while messages still exists.
        morvane::dialogs::SetMessageRecorder([this](morvane::dialogs::Kind, const QString& text) { messages << text; });
    }
    ~ResetFormTest() override { morvane::dialogs::SetMessageRecorder({}); }

    void ClickReset() {
        // A new form for each click, so that no case depends on what an earlier one left in the
        // window. A failing ASSERT ends only this helper; the caller goes on to its own checks.
        TResetForm form([this] { return selected; });
        auto* button = form.findChild<QPushButton*>(QStringLiteral("btnResetReadOnly"));
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->text(), QStringLiteral("Herstel 'alleen lezen' atribuut"));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A tree file with the given attributes. The name begins with a dot, which makes it hidden on
    // POSIX as well, so the hidden bit is there to be kept on every platform.
    std::string MakeTree(const std::string& name, std::uint32_t attributes) {
        const std::string path = folder.MakeFile("." + name, "tree");
        EXPECT_TRUE(platform::SetFileAttributes(path, attributes));
        return path;
    }

    TempFolder folder;
    std::string selected;
    QStringList messages;
};

// Two attributes besides read-only, to show that clearing it leaves the other bits alone.
constexpr std::uint32_t kKept = platform::kHidden | platform::kArchive;

TEST_F(ResetFormTest, ClearsReadOnlyAndSaysHowItWent) {
    struct Case {
        const char* tree;
        std::optional<std::uint32_t> attributes; // none: no such tree
        QStringList expectedMessages;
        std::uint32_t expectedAttributes;
    };
    const Case cases[] = {
        // The other attributes stay.
        {"alleen-lezen.aldf", platform::kReadOnly | kKept, {"gelukt"}, kKept},
        // Nothing to do, and nothing said.
        {"schrijfbaar.aldf", kKept, {}, kKept},
        {"weg.aldf", std::nullopt, {"mislukt"}, platform::kInvalidAttributes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        // Without attributes no file is made and the path leads nowhere, which gives the failure
        // message and kInvalidAttributes.
        selected = c.attributes ? MakeTree(c.tree, *c.attributes) : folder / c.tree;
        if (c.attributes) {
            // Makes sure the file system really took the attributes; otherwise a read-only bit
            // that was never set would pass as cleared.
            ASSERT_EQ(platform::GetFileAttributes(selected), *c.attributes);
        }
        // The fixture serves all cases, so messages of the case before would otherwise be counted
        // again.
        messages.clear();
        ClickReset();
        EXPECT_EQ(messages, c.expectedMessages);
        EXPECT_EQ(platform::GetFileAttributes(selected), c.expectedAttributes);
    }
}

TEST_F(ResetFormTest, ActsOnTheTreeSelectedAtTheClick) {
    const std::string first = MakeTree("eerste.aldf", platform::kReadOnly | kKept);
    const std::string second = MakeTree("tweede.aldf", platform::kReadOnly | kKept);
    selected = first;
    TResetForm form([this] { return selected; });
    // Changed after the form was made but before the click: a form that kept the path from its
    // construction would clear the first tree instead.
    selected = second;
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnResetReadOnly")), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"gelukt"});
    EXPECT_EQ(platform::GetFileAttributes(second), kKept);
    // The first tree still has its read-only bit, so the click touched the second one only.
    EXPECT_EQ(platform::GetFileAttributes(first), platform::kReadOnly | kKept);
}

TEST_F(ResetFormTest, OkHidesIt) {
    TResetForm form([] { return std::string(); });
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
