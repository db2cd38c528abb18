#include "platform/audio/AudioTypes.h"

#include <array>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSubsystem.h"
#include "platform/audio/MixerGroup.h"
#include "platform/scene/AssetDatabase.h"

namespace platform {
namespace {

constexpr std::array<const char*, 4> kClipExtensions = {".wav", ".ogg", ".flac", ".mp3"};
constexpr const char* kDefaultMixer = "mixer";

// The file of `relative` under assets/audio; names that lead out of that folder are refused.
std::filesystem::path ClipFile(AssetDatabase& db, const std::string& name, const std::string& relative) {
    const auto folder = db.Resolve("audio");
    const auto file = db.Resolve(relative);
    // Compares folder by folder, not as text: a path in "audio2" begins with the letters of
    // "audio" but differs in that component, so it is refused.
    auto f = file.begin();
    for (auto a = folder.begin(); a != folder.end(); ++a, ++f)
        if (f == file.end() || *f != *a) throw AssetError("the clip name '" + name + "' leads out of the audio folder");
    return file;
}

// Without a sound device nothing plays the samples: the clip keeps only what it knows of them. (A
// clip whose file is still on its way holds none, and asks nothing of the device yet.)
std::shared_ptr<AudioClip> Kept(std::shared_ptr<AudioClip> clip) {
    if (!clip->holdsSamples()) return clip;
    if (const AudioSubsystem* audio = AudioSubsystem::Current(); audio && audio->backend() == AudioBackend::None)
        clip->ReleaseSamples();
    return clip;
}

std::shared_ptr<AudioClip> LoadClip(AssetDatabase& db, const std::string& name) {
    const std::filesystem::path rel = std::filesystem::path("audio") / name;
    try {
        if (rel.has_extension()) {
            const auto file = ClipFile(db, name, rel.string());
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
                throw AssetError("no clip named '" + name + "' (there is no " + file.string() + ")");
            return Kept(AudioClip::Load(file, name));
        }
        for (const char* ext : kClipExtensions) {
            const auto file = ClipFile(db, name, rel.string() + ext);
            // Anything there under the name is the clip: a pipe or a folder is refused, named, by Load.
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return Kept(AudioClip::Load(file, name));
        }
    } catch (const AudioClipError& e) {
        throw AssetError(e.what());
    }
    throw AssetError("no clip named '" + name + "' (looked for " + (db.root() / rel).string() + " with .wav, .ogg, .flac or .mp3)");
}

std::shared_ptr<void> LoadMixer(AssetDatabase& db, const std::string& name) {
    std::string rel = name;
    if (!rel.ends_with(".yaml")) rel += ".yaml";
    const auto file = db.Resolve(rel);
    if (!std::filesystem::is_regular_file(file))
        throw AssetError("no mixer named '" + name + "' (there is no " + file.string() + ")");
    std::string stem = name.ends_with(".yaml") ? name.substr(0, name.size() - 5) : name;
    return std::shared_ptr<AudioMixer>(AudioMixer::Load(file, std::move(stem)));
}

std::shared_ptr<void> LoadMixerGroup(AssetDatabase& db, const std::string& name) {
    std::string mixerName = kDefaultMixer;
    std::string group = name;
    // Only the first colon splits: "a:b:c" means the group "b:c" in the mixer "a".
    if (const auto colon = name.find(':'); colon != std::string::npos) {
        mixerName = name.substr(0, colon);
        group = name.substr(colon + 1);
    }
    // Loading through the database leaves the mixer owned by its own entry there, which the group
    // pointer depends on.
    AudioMixer* mixer = db.Load("mixer", mixerName).As<AudioMixer*>();
    const MixerGroup* g = mixer->FindGroup(group);
    if (!g) throw AssetError("the mixer '" + mixerName + "' has no group '" + group + "'");
    // Owned by the mixer: the database's entry only points at it.
    return std::shared_ptr<void>(const_cast<MixerGroup*>(g), [](void*) {});
}

} // namespace

void RegisterAudioTypes() {
    TypeOf<AudioSource>();
    TypeOf<AudioClip>();
    TypeOf<const AudioClip*>();
    TypeOf<AudioMixer>();
    TypeOf<AudioMixer*>();
    TypeOf<MixerGroup>();
    TypeOf<const MixerGroup*>();

    AssetDatabase& db = AssetDatabase::Get();
    if (!db.HasKind("clip")) db.RegisterKind<AudioClip>("clip", LoadClip);
    if (!db.HasKind("mixer")) db.RegisterKind("mixer", TypeOf<AudioMixer*>(), LoadMixer);
    if (!db.HasKind("mixergroup")) db.RegisterKind("mixergroup", TypeOf<const MixerGroup*>(), LoadMixerGroup);
}

} // namespace platform
