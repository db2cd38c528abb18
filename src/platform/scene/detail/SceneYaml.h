#pragma once
// Part of loading scene and template files (see SceneLoader.h); not for use elsewhere.
// The first stage: a file's text, read once and within bounds, as its one YAML document with the
// marks (line, column) every later message names.
#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/ObjectTemplate.h"

namespace platform::scene_detail {

// The most a scene or template file may be and stand for. The game's own files are far below
// (assets/scenes/main.yaml: 38 KB, 3,624 nodes, 104 objects); the bounds keep a tiny file from
// asking for gigabytes through aliases (each alias stands for everything it names).
inline constexpr std::size_t kMaxYamlBytes = 4u << 20; // 4 MiB
inline constexpr std::uint64_t kMaxYamlNodes = 250'000; // nodes, every alias expanded
inline constexpr std::size_t kMaxObjects = 20'000; // objects one file describes
// Deeper than any hand-written file; it also stops aliases that contain themselves.
inline constexpr int kMaxDepth = 128;

struct YamlFile {
    std::string display; // the file as messages name it
    YAML::Node document; // the file's one document; undefined when the file holds none
    bool hasDocument = false;
};

// The asset path inside assets/, or a load error at `where`.
std::filesystem::path ResolveAsset(std::string_view relative, const SourceLocation& where);
SourceLocation MarkAt(const std::string& file, const YAML::Mark& m);

// Reads the file: `relative` to assets/, or (`userFile`: a file the player named on the command
// line with --scene) anywhere. Bad YAML, a second document and a file past the bounds above are
// load errors with their place.
YamlFile ReadYaml(std::string_view relative, bool userFile = false);
// Where ReadYaml looks for a file (a mistake in the name is a SceneLoadError).
std::filesystem::path YamlPath(std::string_view relative, bool userFile = false);
// Reads and checks one file by its full path; it touches nothing but the file, so it may run on
// any thread.
YamlFile ReadYamlAt(const std::filesystem::path& full);
// The file as a SceneReadAhead read it (waiting for it when it is still being read), handed out
// once; its mistake, if it had one, is raised here. Nothing when it was not read ahead.
std::optional<YamlFile> TakeReadAhead(const std::filesystem::path& full);

} // namespace platform::scene_detail
