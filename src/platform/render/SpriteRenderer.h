#pragma once
// Draws a sprite in the world at the object's transform, around the sprite's pivot.
// - `color` tints the sprite and sets its alpha.
// - `drawMode` Simple draws the sprite at its natural size; Sliced draws it nine-sliced (by the
//   sprite's borders) at `size`, keeping the corners unstretched. In Simple mode `size()` reports
//   the natural size; the size set for Sliced mode is kept for when the mode changes.
// - A float material parameter table; "_FlashAmount" (0 normal, 0.75 flashed) adds a white pass
//   of that strength over the sprite's shape.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/Sprite.h" // whole, for code that reflects its own `const Sprite*` fields
#include "platform/render/Tintable.h"
#include "platform/render/WorldRenderer.h"

namespace platform {

enum class SpriteDrawMode : std::uint8_t { Simple, Sliced };
void DescribeType(TypeBuilder<SpriteDrawMode>& t);

class SpriteRenderer : public WorldRenderer, public Tintable {
    ZINTOR_REFLECT(SpriteRenderer)
public:
    static constexpr std::string_view kFlashAmount = "_FlashAmount";

    SpriteRenderer();
    // The material parameters' room, handed from a released renderer to the one the scene makes
    // over in its memory (a reused clone), so that the new one allocates nothing for it.
    struct Buffers {
        std::vector<std::pair<std::string, float>> material;
    };
    explicit SpriteRenderer(Buffers kept);
    Buffers TakeBuffers() { return Buffers{std::move(material_)}; }

    const Sprite* sprite() const { return sprite_; }
    void SetSprite(const Sprite* sprite) { sprite_ = sprite; }
    Color color() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }
    SpriteDrawMode drawMode() const { return drawMode_; }
    void SetDrawMode(SpriteDrawMode mode) { drawMode_ = mode; }
    // The drawn size in local units: the sprite's natural size in Simple mode, the set size in Sliced.
    glm::vec2 size() const;
    // Raises std::invalid_argument for a non-finite size.
    void SetSize(glm::vec2 size);

    void SetMaterialFloat(std::string_view name, float value);
    // 0 for a parameter never set.
    float GetMaterialFloat(std::string_view name) const;
    bool HasMaterialFloat(std::string_view name) const;

    // The drawn rectangle in local units (the pivot at the origin).
    void LocalRect(glm::vec2& min, glm::vec2& max) const;
    Bounds bounds() const override;
    void Draw(DrawContext& ctx) override;

private:
    // For scene bindings and reflection, which pass strings.
    void SetMaterialFloatByName(std::string name, float value);
    float GetMaterialFloatByName(std::string name) const;

    const Sprite* sprite_ = nullptr;
    Color color_ = Color::White();
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    glm::vec2 size_{1.f, 1.f};
    std::vector<std::pair<std::string, float>> material_;
    float flash_ = 0.f;
};

} // namespace platform
