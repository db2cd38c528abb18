#pragma once
// Test helpers: a fresh temporary folder that is removed with everything in it, and a preference
// store living in one, installed as PreferenceStore::Current() for the test's lifetime.
//
//   TempDir dir;                        // dir.path() exists and is empty
//   TempStore store;                    // PreferenceStore::Current() is store.get()
//   store->SetInt("BestScore", 3);
//   store.Reopen();                     // commits, closes, and opens the same file again
//
// TempStore needs the test to link platform_store; TempDir needs nothing.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/store/PreferenceStore.h"

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "zintor-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

class TempStore {
public:
    TempStore() : previous_(platform::PreferenceStore::HasCurrent() ? &platform::PreferenceStore::Current() : nullptr) {
        Reopen();
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    ~TempStore() {
        store_.reset();
        platform::PreferenceStore::SetCurrent(previous_);
    }

    // Commits and closes the current store (if any) and opens the folder's file again.
    platform::PreferenceStore& Reopen() {
        store_.reset();
        store_ = std::make_unique<platform::PreferenceStore>(dir_.path());
        platform::PreferenceStore::SetCurrent(store_.get());
        return *store_;
    }
    // Closes the store without opening it again (for tests that then touch the file).
    void Close() { store_.reset(); }

    platform::PreferenceStore* get() const { return store_.get(); }
    platform::PreferenceStore* operator->() const { return store_.get(); }
    platform::PreferenceStore& operator*() const { return *store_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path file() const { return dir_.path() / platform::PreferenceStore::kFileName; }

private:
    platform::PreferenceStore* previous_;
    TempDir dir_;
    std::unique_ptr<platform::PreferenceStore> store_;
};
