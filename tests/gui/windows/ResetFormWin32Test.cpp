// The read-only recovery against Windows' own attributes: read-only goes, hidden, system and archive
// stay, as Windows itself reports them afterwards.

#include "gui/windows/ResetForm.h"

#include "gui/shared/Dialogs.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#ifndef NOMINMAX // MinGW's C++ library may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

using morvane::test::TempFolder;
using morvane::test::ToFsPath;

TEST(ResetFormWin32, ClearsReadOnlyAndKeepsHiddenSystemAndArchive) {
    const TempFolder folder;
    const std::wstring tree = ToFsPath(folder.MakeFile("stamboom.aldf", "tree")).wstring();
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(tree.c_str(), FILE_ATTRIBUTE_READONLY | kKept));
    ASSERT_EQ(GetFileAttributesW(tree.c_str()), FILE_ATTRIBUTE_READONLY | kKept);

    QStringList messages;
    morvane::dialogs::SetMessageRecorder([&](morvane::dialogs::Kind, const QString& text) { messages << text; });
    TResetForm form([&] { return morvane::test::FromFsPath(tree); });
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnResetReadOnly")), Qt::LeftButton);
    morvane::dialogs::SetMessageRecorder({});

    EXPECT_EQ(messages, QStringList{QStringLiteral("gelukt")});
    EXPECT_EQ(GetFileAttributesW(tree.c_str()), kKept);
}

} // namespace
