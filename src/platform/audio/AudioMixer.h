#pragma once
// The audio mixer: a tree of MixerGroups under one master group, each with its volume in decibels
// exposed as a float parameter. The game's mixer is assets/mixer.yaml (asset kind "mixer", name
// "mixer"): Master -> Ambience, Effects, with the parameters "Master", "Ambience" and "Effects".
//
// File format (YAML; unknown keys, duplicate names and out-of-range volumes are errors that name
// the file, line and column):
//
//   master:
//     name: Master          # group name (no '/'), unique in the mixer
//     volume: 0             # decibels, -80 (silent) to +20; default 0
//     exposed: Master       # parameter name; default: the group's name
//     children:             # optional list of groups of the same form
//       - name: Effects
//
// Parameters are clamped to -80..+20 dB; -80 dB and below is silence. The values live in the
// loaded mixer (shared by every scene), so a setting made once holds until it is changed again.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/MixerGroup.h"
#include "platform/reflect/Reflect.h"

namespace platform {

class AudioMixer {
    ZINTOR_REFLECT_PLAIN(AudioMixer)
public:
    static constexpr float kMinimumDb = MixerGroup::kMinimumDb;
    static constexpr float kMaximumDb = MixerGroup::kMaximumDb;

    // Reads a mixer file; throws AssetError (file:line:column: what) when it is not a valid mixer.
    static std::unique_ptr<AudioMixer> Load(const std::filesystem::path& file, std::string name = {});
    // The same from text; `source` names it in messages.
    static std::unique_ptr<AudioMixer> Parse(std::string_view yaml, std::string name, const std::string& source = "(text)");

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    const std::string& name() const { return name_; }
    const MixerGroup& master() const { return *groups_.front(); }
    // Every group, master first, then depth first in file order.
    std::span<const std::unique_ptr<MixerGroup>> groups() const { return groups_; }

    // The group with this name, or with this path ("Master/Effects"); nullptr when there is none.
    const MixerGroup* FindGroup(std::string_view nameOrPath) const;
    // The groups whose path contains `subPath` ("Master" matches all of them, "Eff" only Effects),
    // in the order of groups().
    std::vector<const MixerGroup*> FindMatchingGroups(std::string_view subPath) const;

    // Sets an exposed parameter (decibels, clamped to -80..+20). False, changing nothing, when the
    // mixer has no such parameter or the value is NaN.
    bool SetFloat(std::string_view parameter, float db);
    // The parameter's value into `db`; false (leaving `db` as it was) when there is no such parameter.
    bool GetFloat(std::string_view parameter, float& db) const;
    // Puts the parameter back to the value in the file. False when there is no such parameter.
    bool ClearFloat(std::string_view parameter);
    // The exposed parameter names, in the order of groups().
    std::vector<std::string> ExposedParameters() const;

private:
    friend struct MixerBuilder;
    AudioMixer() = default;
    MixerGroup* GroupOfParameter(std::string_view parameter) const;

    std::string name_;
    std::vector<std::unique_ptr<MixerGroup>> groups_;
};

} // namespace platform
