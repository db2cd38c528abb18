#pragma once
// One group of an AudioMixer. Sources routed to a group are heard at their own volume times the
// linear gain of this group and of every group above it. A group's volume is in decibels and is
// changed only through its mixer's exposed parameter (AudioMixer::SetFloat), named like the group.
#include <span>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace platform {

class AudioMixer;

class MixerGroup {
    ZINTOR_REFLECT_PLAIN(MixerGroup)
public:
    // The quietest level: at or below it a group is silent.
    static constexpr float kMinimumDb = -80.f;
    static constexpr float kMaximumDb = 20.f;

    // Decibels to a linear gain; kMinimumDb and below give exactly 0.
    static float DbToGain(float db);

    const std::string& name() const { return name_; }
    // "Master/Effects": the names from the mixer's master group down to this one.
    const std::string& path() const { return path_; }
    AudioMixer& audioMixer() const { return *mixer_; }
    const MixerGroup* parent() const { return parent_; }
    std::span<const MixerGroup* const> children() const { return children_; }
    // The name of the exposed parameter that drives this group's volume.
    const std::string& exposedParameter() const { return parameter_; }

    float volumeDb() const { return volumeDb_; }
    // This group's own linear gain.
    float gain() const { return gain_; }
    // The gain of this group and every group above it: what a source routed here is multiplied by.
    float effectiveGain() const { return effectiveGain_; }

    MixerGroup(const MixerGroup&) = delete;
    MixerGroup& operator=(const MixerGroup&) = delete;

private:
    friend class AudioMixer;
    friend struct MixerBuilder;
    MixerGroup() = default;
    void SetVolume(float db);
    void Recompute(); // effective gain of this group and everything below

    std::string name_;
    std::string path_;
    std::string parameter_;
    AudioMixer* mixer_ = nullptr;
    MixerGroup* parent_ = nullptr;
    std::vector<const MixerGroup*> children_;
    float volumeDb_ = 0.f;
    float authoredDb_ = 0.f;
    float gain_ = 1.f;
    float effectiveGain_ = 1.f;
};

} // namespace platform
