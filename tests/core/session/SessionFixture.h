#pragma once

// A session without windows: content readings made on the spot by a stand-in, Aldfaer installations
// and trees in a temporary folder, file times set and read on the wall clock with the offset in force
// now, as Morvane reads and writes them.

#include "core/platform/Platform.h"
#include "core/session/Session.h"
#include "core/settings/MyIniFiles.h"

#include "tests/support/FileTimes.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WallClock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Outcomes by name in failure messages.
namespace morvane {
inline void PrintTo(FolderCheck check, std::ostream* out) {
    *out << (check == FolderCheck::Passed ? "Passed" : "NotAldfaer");
}
inline void PrintTo(ResetOutcome outcome, std::ostream* out) {
    const char* const names[] = {"Done", "NotTheRememberedTree", "Refused", "ContentsChanged", "Cancelled"};
    *out << names[static_cast<int>(outcome)];
}
inline void PrintTo(ApplyOutcome outcome, std::ostream* out) {
    const char* const names[] = {"Done", "Refused", "Cancelled"};
    *out << names[static_cast<int>(outcome)];
}
inline void PrintTo(ContentWait why, std::ostream* out) {
    const char* const names[] = {"Compare", "Read", "Look"};
    *out << names[static_cast<int>(why)];
}
} // namespace morvane

namespace morvane::test {

// Reads each tree when asked, so every reading has ended by the time anyone waits for it.
class StandInFingerprints : public ContentFingerprints {
public:
    // Reading number `n` (from 1) of `path`: the file's contents as they are, unless a test makes it
    // another reading (a void one, say, or an edit saved just after it).
    std::function<std::optional<ContentReading>(const std::string& path, int n)> read = AsTheFileIs;
    // Every wait is given up, as the user's "Annuleren" does.
    bool cancelWaits = false;

    int started = 0;
    std::vector<ContentWait> waits;

    static std::optional<ContentReading> AsTheFileIs(const std::string& path, int) { return FingerprintFile(path); }

    void Clear() {
        read = AsTheFileIs;
        cancelWaits = false;
        started = 0;
        waits.clear();
    }

    std::unique_ptr<PendingContent> Start(const std::string& path) override {
        ++started;
        return std::make_unique<Reading>(*this, read(path, started));
    }

private:
    class Reading : public PendingContent {
    public:
        Reading(StandInFingerprints& owner, std::optional<ContentReading> result)
            : owner_(owner), result_(std::move(result)) {}
        bool IsReady() const override { return true; }
        bool Wait(ContentWait why) override {
            owner_.waits.push_back(why);
            return !owner_.cancelWaits;
        }
        std::optional<ContentReading> Result() const override { return result_; }

    private:
        StandInFingerprints& owner_;
        std::optional<ContentReading> result_;
    };
};

// A local wall-clock time to the second.
struct Wall {
    int year, month, day, hour, minute, second;
};

// Seconds since 1970 of the wall-clock time with the offset in force now.
inline std::int64_t Seconds(const Wall& w) {
    return WallSeconds(w.year, w.month, w.day, w.hour, w.minute, w.second) - OffsetNow();
}

inline void SetWallTime(const std::string& path, const Wall& w, long nanoseconds = 0) {
    struct timespec time {};
    time.tv_sec = static_cast<decltype(time.tv_sec)>(Seconds(w));
    time.tv_nsec = nanoseconds;
    ASSERT_TRUE(SetMTime(path, time)) << path;
}

class SessionTest : public ::testing::Test {
protected:
    const std::string sep = std::string(1, platform::PathSeparator());

    // An Aldfaer installation whose Aldfaer.iniprogram names `recent` as the tree used last.
    std::string MakeAldfaerFolder(const std::string& name, const std::string& recent) const {
        temp.MakeFile(name + sep + "Aldfaer.exe");
        temp.MakeFile(name + sep + "Aldfaer.ini");
        temp.MakeFile(name + sep + "Aldfaer.iniprogram", "[Main]\r\nRecent=" + recent + "\r\n");
        return temp / name;
    }

    // A tree of four bytes in `folder`, last written at `w`.
    std::string MakeTree(const std::string& folder, const std::string& name, const Wall& w, long nanoseconds = 0) {
        const std::string tree = temp.MakeFile(folder + sep + name, "tree");
        SetWallTime(tree, w, nanoseconds);
        return tree;
    }

    // A new session, as the next run of the program has.
    void Restart() {
        session = NewSession();
        fingerprints.Clear();
        looks.Clear();
    }

    // Over the register `treeRegister` (empty: in memory only), with the clock `now` when given.
    std::unique_ptr<Session> NewSession(const std::string& treeRegister = {}, TreeGuard::Clock now = {}) {
        return std::make_unique<Session>(fingerprints, treeRegister, std::move(now), &looks);
    }

    // Starts the run as the settings file `settings` has it.
    FolderCheck OpenWith(const std::string& settings) {
        session->ReadSettings(TIniFile::FromBytes(temp / "Morvane.ini", settings));
        return session->Open();
    }
    FolderCheck OpenOn(const std::string& folder) { return OpenWith("[Options]\r\ncAldfaerMap=" + folder + "\r\n"); }

    // The folder the settings file would keep.
    std::optional<std::string> FolderKept() const {
        TIniFile ini = TIniFile::FromBytes(temp / "Morvane.ini", "");
        EXPECT_TRUE(session->WriteSettings(ini));
        return ini.FindValue("Options", "cAldfaerMap");
    }

    TempFolder temp;
    // No Wine prefix of the machine's own may answer for the default folder C:\Aldfaer.
    ScopedEnv noWine_{"WINEPREFIX", (temp / "no-wine").c_str()};
    StandInFingerprints fingerprints;
    // The tree guard's looks, apart, so the readings and waits counted above are the session's own.
    StandInFingerprints looks;
    std::unique_ptr<Session> session = NewSession();
};

} // namespace morvane::test
