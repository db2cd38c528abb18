#pragma once
// Part of loading scene and template files (see SceneLoader.h); not for use elsewhere.
// The first stage: a file's text, read once and within bounds, as its one YAML document with the
// marks (line, column) every later message names.
#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/ObjectTemplate.h"

namespace platform::scene_detail {

// The most a scene or template file may be and stand for. The game's own files are far below
// (assets/scenes/main.yaml: 38 KB, 3,624 nodes, 104 objects); the bounds keep a tiny file from
// asking for gigabytes through aliases (each alias stands for everything it names).
inline constexpr std::size_t kMaxYamlBytes = 4u << 20;  // 4 MiB
inline constexpr std::uint64_t kMaxYamlNodes = 250'000; // nodes, every alias expanded
inline constexpr std::size_t kMaxObjects = 20'000;      // objects one file describes
// Deeper than any hand-written file; it also stops aliases that contain themselves.
inline constexpr int kMaxDepth = 128;

struct YamlFile {
    std::string display; // the file as messages name it
    YAML::Node document;  // the file's one document; undefined when the file holds none
    bool hasDocument = false;
};

// The asset path inside assets/, or a load error at `where`.
std::filesystem::path ResolveAsset(std::string_view relative, const SourceLocation& where);
SourceLocation MarkAt(const std::string& file, const YAML::Mark& m);

// Reads the file: `relative` to assets/, or (`userFile`: a file the player named on the command
// line with --scene) anywhere. Bad YAML, a second document and a file past the bounds above are
// load errors with their place.
YamlFile ReadYaml(std::string_view relative, bool userFile = false);

} // namespace platform::scene_detail
