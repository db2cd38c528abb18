/*
 * Turns a group's decibels into a linear gain and carries each change down the tree, so that
 * reading effectiveGain needs no walk up the parents.
 */
#include "platform/audio/MixerGroup.h"

#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace platform {

void MixerGroup::DescribeType(TypeBuilder<MixerGroup>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Asset);
    t.Property<const std::string&>("name", &MixerGroup::name)
        .Property<const std::string&>("path", &MixerGroup::path)
        .Property<float>("volumeDb", &MixerGroup::volumeDb)
        .Property<float>("effectiveGain", &MixerGroup::effectiveGain);
}

float MixerGroup::DbToGain(float db) {
    if (!(db > kMinimumDb)) return 0.f; // also NaN
    return std::pow(10.f, db / 20.f);
}

void MixerGroup::SetVolume(float db) {
    volumeDb_ = db;
    gain_ = DbToGain(db);
    Recompute();
}

void MixerGroup::Recompute() {
    effectiveGain_ = gain_ * (parent_ ? parent_->effectiveGain_ : 1.f);
    for (const MixerGroup* c : children_) const_cast<MixerGroup*>(c)->Recompute();
}

} // namespace platform
