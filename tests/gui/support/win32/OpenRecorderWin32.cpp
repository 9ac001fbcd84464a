#include "tests/gui/support/OpenRecorder.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <set>
#include <string>

#ifndef NOMINMAX // MinGW's C++ library may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace morvane::test {

namespace fs = std::filesystem;

struct OpenRecorder::Impl {
    TempFolder records; // where the recorder leaves each command line it was started with
    std::wstring key;   // below HKEY_CURRENT_USER
    HKEY classes = nullptr;
    std::string prefix; // the recorder's command line up to the target, which follows it in quotes
};

namespace {

const wchar_t* const kKeyParent = L"Software\\Morvane tests";

void SetString(HKEY key, const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
    HKEY made = nullptr;
    LONG result =
        RegCreateKeyExW(key, subkey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueExW(made, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(made);
    }
    if (result != ERROR_SUCCESS) {
        ADD_FAILURE() << "registry: error " << result;
    }
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// The records not yet taken, oldest first (their names begin with the time they were made).
std::set<fs::path> Records(const std::string& folder) {
    std::set<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToFsPath(folder), error)) {
        if (entry.path().extension() == L".txt") {
            found.insert(entry.path());
        }
    }
    return found;
}

} // namespace

OpenRecorder::OpenRecorder() : impl_(std::make_unique<Impl>()) {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::wstring recorder = fs::path(self).parent_path() / L"shell_recorder.exe";
    const std::wstring command =
        Quoted(recorder) + L" " + Quoted(ToFsPath(impl_->records.Path()).wstring()) + L" \"%1\"";
    impl_->prefix = FromFsPath(fs::path(command.substr(0, command.size() - 3)));

    // HKEY_CLASSES_ROOT of this process becomes a key of its own, holding only the recorder.
    impl_->key = std::wstring(kKeyParent) + L"\\" + std::to_wstring(GetCurrentProcessId());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, impl_->key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &impl_->classes, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "no registry key for the shell's classes";
        return;
    }
    for (const wchar_t* kind : {L"Folder", L"Directory", L"http", L"https", L"mailto"}) {
        SetString(impl_->classes, (std::wstring(kind) + L"\\shell\\open\\command").c_str(), nullptr, command);
    }
    for (const wchar_t* scheme : {L"http", L"https", L"mailto"}) {
        SetString(impl_->classes, scheme, L"URL Protocol", L"");
    }
    const LONG overridden = RegOverridePredefKey(HKEY_CLASSES_ROOT, impl_->classes);
    EXPECT_EQ(overridden, ERROR_SUCCESS) << "HKEY_CLASSES_ROOT not replaced";
}

OpenRecorder::~OpenRecorder() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (impl_->classes != nullptr) {
        RegCloseKey(impl_->classes);
        RegDeleteTreeW(HKEY_CURRENT_USER, impl_->key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, impl_->key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kKeyParent); // only when no other run is using it
    }
}

QString OpenRecorder::Next() {
    QElapsedTimer waited;
    waited.start();
    std::set<fs::path> records = Records(impl_->records.Path());
    while (records.empty() && waited.elapsed() < 10'000) {
        QThread::msleep(20);
        records = Records(impl_->records.Path());
    }
    if (records.empty()) {
        return {};
    }
    const fs::path first = *records.begin();
    const std::string line = ReadBytes(FromFsPath(first));
    fs::remove(first);
    // The target between the quotes the command put around it; the whole line where it is no such.
    const bool shaped = line.size() > impl_->prefix.size() &&
                        line.compare(0, impl_->prefix.size(), impl_->prefix) == 0 && line.back() == '"';
    return QString::fromStdString(shaped ? line.substr(impl_->prefix.size(), line.size() - impl_->prefix.size() - 1)
                                         : line);
}

QStringList OpenRecorder::Rest() {
    QThread::msleep(1000);
    QStringList rest;
    while (!Records(impl_->records.Path()).empty()) {
        rest << Next();
    }
    return rest;
}

} // namespace morvane::test
