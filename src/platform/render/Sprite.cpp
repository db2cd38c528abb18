/*
 * Turns an entry of a YAML sprite sheet into a checked sprite. A request resolves the sheet's path
 * and parses it on first use into plain entries, cached with weak links to loaded pictures. It
 * then finds the named entry, gets its picture and builds the sprite, whose constructor and
 * setters check the numbers against the picture's and the rectangle's size. A mistake in one entry
 * is stored as text and thrown when that sprite is requested, so the sheet's other sprites still
 * load. Bad geometry raises std::invalid_argument, which the loader turns into an AssetError
 * carrying the entry's place in the sheet.
 */
#include "platform/render/Sprite.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/scene/AssetDatabase.h"

namespace platform {
namespace {
bool Finite(float v) { return std::isfinite(v); }

// One entry of a sprite sheet, read out of its file: the file's tree is not kept. What is wrong
// with an entry is found when the sheet is read and said when the sprite is asked for, as it was
// found: before its picture is loaded (`early`) or after (`late`).
struct SheetEntry {
    std::string where;
    std::string early, late;
    std::string file;
    float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
    glm::vec2 pivot{0.5f};
    glm::vec4 border{0.f};
    // A flag is needed because the whole-file rectangle depends on the picture's size, unknown
    // while the sheet is being parsed.
    bool hasRect = false;
    glm::vec4 rect{0.f};
    std::vector<glm::vec2> outline;
    SpriteRect core;
};
using Sheet = std::map<std::string, SheetEntry, std::less<>>;

// Parsed sheets stay for as long as the cache does, so a sheet edited on disk after its first use
// is not read again. Textures are held weakly: the sprites own them, and a picture is freed once
// its last owner is gone.
struct SheetCache {
    std::map<std::string, Sheet> sheets; // by resolved path
    std::map<std::string, std::weak_ptr<const Texture>> textures; // by resolved path
};
// One per engine run, like the asset database it reads through.
SheetCache& Cache() { return EngineContext::Current().Get<SheetCache>(); }

std::string Where(const std::string& sheet, const YAML::Node& n) {
    const YAML::Mark m = n.Mark();
    if (m.line < 0) return sheet;
    return sheet + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1);
}

// Reads exactly N numbers; a shorter or longer list is refused rather than padded or cut.
// ReadEntry catches the AssetError thrown here and keeps its text.
template <int N> std::array<float, N> Floats(const YAML::Node& n, const char* what, const std::string& where) {
    std::array<float, N> out{};
    if (!n.IsSequence() || n.size() != N)
        throw AssetError(where + ": '" + what + "' must be a list of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        try {
            out[i] = n[i].as<float>();
        } catch (const YAML::Exception&) {
            throw AssetError(where + ": '" + what + "' must be a list of " + std::to_string(N) + " numbers");
        }
    }
    return out;
}

// Sprites cut from one file share one texture, keyed by resolved path. If the earlier texture has
// expired, the file is loaded again and the dead link replaced. A failed load throws before the
// cache is touched, so a later request tries again.
std::shared_ptr<const Texture> SharedTexture(const std::filesystem::path& file) {
    auto& cache = Cache().textures;
    const std::string key = file.string();
    if (auto it = cache.find(key); it != cache.end())
        if (auto t = it->second.lock()) return t;
    std::shared_ptr<const Texture> t = Texture::Load(file);
    cache[key] = t;
    return t;
}
} // namespace

void Sprite::DescribeType(TypeBuilder<Sprite>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, SpriteRect rect, glm::vec2 pivot, float pixelsPerUnit,
               glm::vec4 border)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit),
      border_(border) {
    // The parameters `name` and `texture` have been moved from by now, so the checks must read the
    // members.
    const std::string who = "the sprite '" + name_ + "'";
    if (!texture_) throw std::invalid_argument(who + " has no texture");
    // Finiteness is tested first because comparisons with NaN are false and would let it through.
    // The 0.001 pixel slack forgives rounding: in a 64 pixel wide texture, x 32 with width 32
    // passes and x 33 with width 32 is refused.
    if (!Finite(rect.x) || !Finite(rect.y) || !Finite(rect.width) || !Finite(rect.height) || rect.x < 0 || rect.y < 0 ||
        rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > texture_->width() + 0.001f ||
        rect.y + rect.height > texture_->height() + 0.001f)
        throw std::invalid_argument(who + " has a rectangle outside its " + std::to_string(texture_->width()) + "x" +
                                    std::to_string(texture_->height()) + " texture");
    if (!Finite(pivot.x) || !Finite(pivot.y)) throw std::invalid_argument(who + " has a pivot that is not a number");
    if (!Finite(pixelsPerUnit) || pixelsPerUnit <= 0) throw std::invalid_argument(who + " needs a positive pixelsPerUnit");
    for (int i = 0; i < 4; ++i)
        if (!Finite(border[i]) || border[i] < 0) throw std::invalid_argument(who + " has a negative border");
    // Opposite borders may meet but not overlap: left plus right against the width, bottom plus
    // top against the height.
    if (border.x + border.z > rect.width + 0.001f || border.y + border.w > rect.height + 0.001f)
        throw std::invalid_argument(who + " has borders wider than itself");
}

// Nothing is stored until the whole list has passed, so a refused outline leaves the previous one
// in place. An empty list removes the outline.
void Sprite::SetOutline(std::span<const glm::vec2> points) {
    const std::string who = "the sprite '" + name_ + "'";
    if (points.empty()) {
        outlineCount_ = 0;
        return;
    }
    if (points.size() < 3 || points.size() > static_cast<std::size_t>(kMaxOutline))
        throw std::invalid_argument(who + " needs an outline of 3 to " + std::to_string(kMaxOutline) + " points");
    // Holds the last non-zero cross product; its sign is the direction in which the outline turns.
    float turn = 0.f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % points.size()], c = points[(i + 2) % points.size()];
        if (!Finite(a.x) || !Finite(a.y) || a.x < -0.001f || a.y < -0.001f || a.x > rect_.width + 0.001f ||
            a.y > rect_.height + 0.001f)
            throw std::invalid_argument(who + " has an outline point outside itself");
        // The cross product of two successive edges: (0,0), (10,0), (10,10) gives 10*10 - 0*0 =
        // 100. A corner of the opposite sign to an earlier one is refused, so either winding is
        // accepted. Points along a straight edge give 0 and are skipped.
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross * turn < 0.f) throw std::invalid_argument(who + " has an outline that is not convex");
        if (cross != 0.f) turn = cross;
    }
    // Still 0 means that no corner turned: the points lie on one line.
    if (turn == 0.f) throw std::invalid_argument(who + " has an outline with no area");
    // Pixels from the top-left become fractions from the bottom-left, so y is flipped. In a
    // 128x128 sprite the point (64, 32) is stored as (0.5, 0.75).
    for (std::size_t i = 0; i < points.size(); ++i) outline_[i] = {points[i].x / rect_.width, 1.f - points[i].y / rect_.height};
    outlineCount_ = static_cast<int>(points.size());
}

void Sprite::SetCore(SpriteRect c) {
    // Four zeros stand for no core, which is what a sheet entry without `core` passes. Any other
    // core with a zero width or height is refused below.
    if (c.width == 0.f && c.height == 0.f && c.x == 0.f && c.y == 0.f) {
        core_ = {};
        return;
    }
    if (!Finite(c.x) || !Finite(c.y) || !Finite(c.width) || !Finite(c.height) || c.x < 0 || c.y < 0 || c.width <= 0 ||
        c.height <= 0 || c.x + c.width > rect_.width + 0.001f || c.y + c.height > rect_.height + 0.001f)
        throw std::invalid_argument("the sprite '" + name_ + "' has a core outside itself");
    core_ = c;
}

// Flipping y swaps the edges: the box's lower edge, y + height, gives the bottom. In a 100x100
// sprite, the core x 10, y 20, width 50, height 30 gives 0.1, 0.5, 0.6, 0.8. Without a core the
// result is 0, 1, 0, 1, so ask hasCore() first.
glm::vec4 Sprite::core() const {
    return {core_.x / rect_.width, 1.f - (core_.y + core_.height) / rect_.height, (core_.x + core_.width) / rect_.width,
            1.f - core_.y / rect_.height};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::string name, std::shared_ptr<const Texture> texture, glm::vec2 pivot,
                                            float pixelsPerUnit, glm::vec4 border) {
    // Checked here as well as in the constructor, because the texture's size is read before the
    // constructor runs.
    if (!texture) throw std::invalid_argument("the sprite '" + name + "' has no texture");
    const SpriteRect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return std::make_shared<Sprite>(std::move(name), std::move(texture), r, pivot, pixelsPerUnit, border);
}

// Unlike outline() and core(), v is not flipped and grows downwards from the texture's top. In a
// 256x128 texture the rectangle 64, 32, 64, 32 gives 0.25, 0.25, 0.5, 0.5.
glm::vec4 Sprite::uv() const {
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

// Divided by the texture's size, not the rectangle's, so the values are in the same units as uv():
// 16 pixels of a 256 pixel wide texture are 0.0625.
glm::vec4 Sprite::uvBorder() const {
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {border_.x / w, border_.y / h, border_.z / w, border_.w / h};
}

namespace {
// Mistakes in the fields are returned inside the entry instead of thrown, so that one bad sprite
// does not stop ReadSheet from reading the rest.
SheetEntry ReadEntry(const std::string& sheet, const std::string& name, const YAML::Node& entry) {
    SheetEntry e;
    e.where = Where(sheet, entry);
    const std::string& where = e.where;
    if (!entry.IsMap()) {
        e.early = where + ": the sprite '" + name + "' must be a map";
        return e;
    }
    const YAML::Node file = entry["file"];
    if (!file || !file.IsScalar()) {
        e.early = where + ": the sprite '" + name + "' needs a 'file'";
        return e;
    }
    e.file = file.as<std::string>();
    // The first bad field ends the reading, leaving the later ones at their defaults. With both
    // `pivot` and `border` wrong, `pivot` is the one reported.
    try {
        if (const YAML::Node p = entry["pixelsPerUnit"]) {
            try {
                e.pixelsPerUnit = p.as<float>();
            } catch (const YAML::Exception&) {
                throw AssetError(where + ": 'pixelsPerUnit' must be a number");
            }
        }
        if (const YAML::Node p = entry["pivot"]) {
            auto v = Floats<2>(p, "pivot", where);
            e.pivot = {v[0], v[1]};
        }
        if (const YAML::Node b = entry["border"]) {
            auto v = Floats<4>(b, "border", where);
            e.border = {v[0], v[1], v[2], v[3]};
        }
        if (const YAML::Node r = entry["rect"]) {
            auto v = Floats<4>(r, "rect", where);
            e.rect = {v[0], v[1], v[2], v[3]};
            e.hasRect = true;
        }
        if (const YAML::Node c = entry["core"]) {
            auto v = Floats<4>(c, "core", where);
            e.core = {v[0], v[1], v[2], v[3]};
        }
        if (const YAML::Node o = entry["outline"]) {
            // Counts numbers, not points: an even count from 6 to 16. Whether the points fit the
            // sprite and turn one way is left to SetOutline.
            if (!o.IsSequence() || o.size() % 2 != 0 || o.size() < 6 || o.size() > 2 * Sprite::kMaxOutline)
                throw AssetError(where + ": 'outline' must be a list of 3 to " + std::to_string(Sprite::kMaxOutline) +
                                 " points (x, y, x, y, ...)");
            for (std::size_t i = 0; i < o.size(); i += 2) {
                try {
                    e.outline.emplace_back(o[i].as<float>(), o[i + 1].as<float>());
                } catch (const YAML::Exception&) {
                    throw AssetError(where + ": 'outline' must be a list of numbers");
                }
            }
        }
    } catch (const AssetError& err) {
        e.late = err.what();
    }
    return e;
}

// The returned reference stays good while other sheets are added, since a std::map does not move
// its elements. A sheet that cannot be parsed is not cached, so the next request reads it again.
const Sheet& ReadSheet(const std::string& sheet, const std::filesystem::path& sheetFile) {
    auto& sheets = Cache().sheets;
    if (auto it = sheets.find(sheetFile.string()); it != sheets.end()) return it->second;
    YAML::Node root;
    try {
        root = YAML::LoadFile(sheetFile.string());
    } catch (const YAML::BadFile&) {
        throw AssetError("the sprite sheet '" + sheet + "' cannot be read");
    } catch (const YAML::Exception& e) {
        throw AssetError(sheet + ":" + std::to_string(e.mark.line + 1) + ":" + std::to_string(e.mark.column + 1) + ": " + e.msg);
    }
    YAML::Node sprites = root["sprites"];
    if (!sprites || !sprites.IsMap()) throw AssetError(sheet + ": expected a map 'sprites:' of sprite entries");
    Sheet out;
    for (const auto& kv : sprites) {
        if (!kv.first.IsScalar()) continue; // no name can reach it
        const std::string name = kv.first.Scalar();
        // A name given twice is the first one, as a lookup in the file's map finds it.
        if (!out.contains(name)) out.emplace(name, ReadEntry(sheet, name, kv.second));
    }
    return sheets.emplace(sheetFile.string(), std::move(out)).first->second;
}
} // namespace

std::shared_ptr<Sprite> LoadSpriteFromSheet(const std::string& name, const std::string& sheet) {
    AssetDatabase& db = AssetDatabase::Get();
    const std::filesystem::path sheetFile = db.Resolve(sheet);
    const Sheet& entries = ReadSheet(sheet, sheetFile);
    const auto it = entries.find(name);
    if (it == entries.end()) throw AssetError("there is no sprite named '" + name + "' in " + sheet);
    const SheetEntry& entry = it->second;
    if (!entry.early.empty()) throw AssetError(entry.early);
    // An entry's `file` is relative to its sheet's folder: coin.png in sprites/sprites.yaml
    // becomes sprites/coin.png.
    const std::filesystem::path folder = std::filesystem::path(sheet).parent_path();
    std::shared_ptr<const Texture> texture;
    try {
        texture = SharedTexture(db.Resolve((folder / entry.file).string()));
    } catch (const TextureError& e) {
        throw AssetError(entry.where + ": " + e.what());
    }
    // Thrown after the picture has loaded, so when both are wrong the picture's error is the one
    // reported.
    if (!entry.late.empty()) throw AssetError(entry.late);
    // Worked out before the texture is moved into the sprite below. In the entry's vector, z and w
    // are the width and height, not a far corner.
    const SpriteRect rect = entry.hasRect
        ? SpriteRect{entry.rect.x, entry.rect.y, entry.rect.z, entry.rect.w}
        : SpriteRect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    try {
        auto sprite = std::make_shared<Sprite>(name, std::move(texture), rect, entry.pivot, entry.pixelsPerUnit, entry.border);
        // The outline and core are measured against the rectangle, so they can be set only once
        // the constructor has accepted it.
        sprite->SetOutline(entry.outline);
        sprite->SetCore(entry.core);
        return sprite;
    } catch (const std::invalid_argument& e) {
        // The sprite's own messages give its name but no position, so the entry's place in the
        // sheet is put in front.
        throw AssetError(entry.where + ": " + e.what());
    }
}

} // namespace platform
