#pragma once
// The saved-data store in the frame loop: the frame's writes are committed as one transaction at
// the end of the frame; at the end of the program the store is flushed and closed (a last save that
// fails makes the program's exit status 1).
#include <memory>

#include "platform/core/Application.h"
#include "platform/loop/Subsystem.h"
#include "platform/store/PreferenceStore.h"

namespace platform {

class PreferenceStoreSubsystem final : public Subsystem {
public:
    explicit PreferenceStoreSubsystem(std::unique_ptr<PreferenceStore> store) : store_(std::move(store)) {
        PreferenceStore::SetCurrent(store_.get());
    }
    ~PreferenceStoreSubsystem() override {
        if (PreferenceStore::HasCurrent() && &PreferenceStore::Current() == store_.get()) PreferenceStore::SetCurrent(nullptr);
    }
    const char* name() const override { return "store"; }
    void FrameEnd(Scene&) override { store_->CommitIfDirty(); }
    // Progress that cannot be saved at the end is a failed run, not a normal quit.
    void Shutdown(Scene&) override {
        const bool saved = store_->Flush();
        store_->Close();
        if (!saved) Application::ReportFailure(1);
    }
    PreferenceStore& store() { return *store_; }

private:
    std::unique_ptr<PreferenceStore> store_;
};

} // namespace platform
