/*
 * Turns YAML text into a tree of mixer groups, then answers lookups and volume changes on it. Load
 * reads a file and hands its text to Parse, which checks the root map and lets MixerBuilder walk
 * the groups recursively, while MixerParser validates single values and raises errors with their
 * position. The walk records only the authored volumes; once the whole tree stands, Parse copies
 * them to the live values and recomputes from the master. The mixer owns its groups in one flat
 * list, and the parent and child links between them are raw pointers into it.
 */
#include "platform/audio/AudioMixer.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/scene/AssetDatabase.h"

namespace platform {
namespace {

// The master is at depth 0, so a group at depth 16 is accepted and one at 17 is refused. The limit
// bounds the recursion of MixerBuilder::Group.
constexpr int kMaxDepth = 16;

class MixerParser {
public:
    explicit MixerParser(const std::string& source) : source_(source) {}

    [[noreturn]] void Fail(const YAML::Mark& at, const std::string& what) const {
        if (at.line < 0) throw AssetError(fmt::format("{}: {}", source_, what));
        throw AssetError(fmt::format("{}:{}:{}: {}", source_, at.line + 1, at.column + 1, what));
    }

    // The slash is refused because group paths are joined with it, and FindGroup takes a text that
    // has one for a path.
    std::string ReadName(const YAML::Node& n, const char* what) const {
        if (!n.IsScalar()) Fail(n.Mark(), fmt::format("the {} must be a text", what));
        std::string s = n.Scalar();
        if (s.empty()) Fail(n.Mark(), fmt::format("the {} must not be empty", what));
        if (s.find('/') != std::string::npos) Fail(n.Mark(), fmt::format("the {} '{}' must not contain '/'", what, s));
        return s;
    }

    float ReadDb(const YAML::Node& n) const {
        float v = 0;
        // NaN has to be caught here: both comparisons of the range check below would be false for
        // it and let it through.
        if (!n.IsScalar() || !YAML::convert<float>::decode(n, v) || std::isnan(v))
            Fail(n.Mark(), "the volume must be a number of decibels");
        if (v < MixerGroup::kMinimumDb || v > MixerGroup::kMaximumDb)
            Fail(n.Mark(),
                 fmt::format("the volume {} dB is outside {} to {} dB", v, MixerGroup::kMinimumDb, MixerGroup::kMaximumDb));
        return v;
    }

    // Only a reference: the string must outlive the parser, as the `source` argument of Parse
    // does.
    const std::string& source_;
};

} // namespace

// AudioMixer names this struct as a friend, so it has to stay outside the anonymous namespace.
struct MixerBuilder {
    AudioMixer& mixer;
    std::vector<std::unique_ptr<MixerGroup>>& groups;
    const MixerParser& p;

    // Adds one group and then its subtree. The keys are gathered first and used afterwards, so
    // their order in the file does not matter.
    MixerGroup* Group(const YAML::Node& n, MixerGroup* parent, int depth) {
        if (!n.IsMap()) p.Fail(n.Mark(), "a mixer group must be a map with a name");
        if (depth > kMaxDepth) p.Fail(n.Mark(), fmt::format("mixer groups nest deeper than {} levels", kMaxDepth));
        // A default YAML::Node is a null node, so the optional is what tells a missing key from
        // one without a value: a bare `volume:` reaches ReadDb and is an error.
        std::optional<YAML::Node> nameNode, volumeNode, exposedNode, childrenNode;
        for (const auto& kv : n) {
            // A key that is not a scalar becomes an empty text, which matches no known key and is
            // refused.
            const std::string key = kv.first.IsScalar() ? kv.first.Scalar() : std::string();
            if (key == "name") nameNode = kv.second;
            else if (key == "volume") volumeNode = kv.second;
            else if (key == "exposed") exposedNode = kv.second;
            else if (key == "children") childrenNode = kv.second;
            else
                p.Fail(kv.first.Mark(),
                       fmt::format("unknown key '{}' in a mixer group (expected name, volume, exposed, children)", key));
        }
        if (!nameNode) p.Fail(n.Mark(), "a mixer group needs a name");
        auto g = std::unique_ptr<MixerGroup>(new MixerGroup());
        g->name_ = p.ReadName(*nameNode, "group name");
        // Compares with the groups added so far anywhere in the mixer, not just with siblings. The
        // new group is not in the list yet, so it cannot clash with itself.
        for (const auto& other : groups)
            if (other->name_ == g->name_)
                p.Fail(nameNode->Mark(), fmt::format("there are two mixer groups named '{}'", g->name_));
        // As the name is the default, an explicit parameter can clash with another group's name:
        // if "Effects" exposes "Music", a later group "Music" without `exposed` is refused.
        g->parameter_ = exposedNode ? p.ReadName(*exposedNode, "exposed parameter name") : g->name_;
        for (const auto& other : groups)
            if (other->parameter_ == g->parameter_)
                p.Fail((exposedNode ? *exposedNode : *nameNode).Mark(),
                       fmt::format("two mixer groups expose the parameter '{}'", g->parameter_));
        g->authoredDb_ = volumeNode ? p.ReadDb(*volumeNode) : 0.f;
        g->mixer_ = &mixer;
        g->parent_ = parent;
        g->path_ = parent ? parent->path_ + "/" + g->name_ : g->name_;
        // Stays valid while the list grows, because reallocation moves the unique_ptrs and not the
        // groups they own.
        MixerGroup* raw = g.get();
        groups.push_back(std::move(g));
        if (parent) parent->children_.push_back(raw);
        // A bare `children:` counts as no children.
        if (childrenNode && !childrenNode->IsNull()) {
            if (!childrenNode->IsSequence()) p.Fail(childrenNode->Mark(), "the children of a mixer group must be a list");
            for (const auto& c : *childrenNode) Group(c, raw, depth + 1);
        }
        return raw;
    }
};

void AudioMixer::DescribeType(TypeBuilder<AudioMixer>& t) {
    t.Module(TypeModule::Platform).Flags(TypeFlag::Asset);
    t.Property<const std::string&>("name", &AudioMixer::name);
}

AudioMixer::~AudioMixer() = default;

std::unique_ptr<AudioMixer> AudioMixer::Load(const std::filesystem::path& file, std::string name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError(fmt::format("cannot read the mixer file '{}'", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    if (name.empty()) name = file.stem().string();
    return Parse(text.str(), std::move(name), file.string());
}

std::unique_ptr<AudioMixer> AudioMixer::Parse(std::string_view yaml, std::string name, const std::string& source) {
    MixerParser p(source);
    YAML::Node root;
    try {
        root = YAML::Load(std::string(yaml));
    } catch (const YAML::ParserException& e) {
        p.Fail(e.mark, e.msg);
    }
    if (!root.IsMap()) p.Fail(root.Mark(), "a mixer file must be a map with the key 'master'");
    std::optional<YAML::Node> masterNode;
    for (const auto& kv : root) {
        const std::string key = kv.first.IsScalar() ? kv.first.Scalar() : std::string();
        if (key == "master") masterNode = kv.second;
        else p.Fail(kv.first.Mark(), fmt::format("unknown key '{}' in a mixer file (expected master)", key));
    }
    if (!masterNode) p.Fail(root.Mark(), "a mixer file needs its master group under the key 'master'");

    // The constructor is private, which rules out std::make_unique. If building throws, this
    // pointer frees the mixer with the groups added so far.
    auto mixer = std::unique_ptr<AudioMixer>(new AudioMixer());
    mixer->name_ = std::move(name);
    try {
        MixerBuilder b{*mixer, mixer->groups_, p};
        b.Group(*masterNode, nullptr, 0);
    } catch (const YAML::Exception& e) {
        p.Fail(e.mark, e.msg);
    }
    for (auto& g : mixer->groups_) g->volumeDb_ = g->authoredDb_, g->gain_ = MixerGroup::DbToGain(g->authoredDb_);
    // The first group built is the master, so the list is not empty here. The cast only undoes the
    // const of the accessor; the group itself is not a const object.
    const_cast<MixerGroup&>(mixer->master()).Recompute();
    return mixer;
}

const MixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (const auto& g : groups_)
        if ((isPath ? g->path_ : g->name_) == nameOrPath) return g.get();
    return nullptr;
}

std::vector<const MixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<const MixerGroup*> out;
    // The text may match anywhere in the path, so a group's name also finds the groups below it,
    // and an empty text finds them all.
    for (const auto& g : groups_)
        if (g->path_.find(subPath) != std::string::npos) out.push_back(g.get());
    return out;
}

MixerGroup* AudioMixer::GroupOfParameter(std::string_view parameter) const {
    for (const auto& g : groups_)
        if (g->parameter_ == parameter) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    MixerGroup* g = GroupOfParameter(parameter);
    // NaN would pass both clamps below unchanged. Infinities are clamped: minus infinity is stored
    // as -80.
    if (!g || std::isnan(db)) return false;
    if (db < kMinimumDb) db = kMinimumDb;
    if (db > kMaximumDb) db = kMaximumDb;
    if (db != g->volumeDb_) g->SetVolume(db);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    const MixerGroup* g = GroupOfParameter(parameter);
    if (!g) return false;
    db = g->volumeDb_;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    MixerGroup* g = GroupOfParameter(parameter);
    if (!g) return false;
    // Needs no clamping, since ReadDb checked the authored value against the same range.
    g->SetVolume(g->authoredDb_);
    return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> out;
    out.reserve(groups_.size());
    for (const auto& g : groups_) out.push_back(g->parameter_);
    return out;
}

} // namespace platform
