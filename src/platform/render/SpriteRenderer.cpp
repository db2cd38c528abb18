/*
 * Turns a sprite, a tint, a draw mode and a small table of named floats into one DrawSprite call.
 * size() picks the size for the mode, LocalRect() places it around the pivot, and both bounds()
 * and Draw() start from that rectangle, so they agree. The sprite is a plain pointer that is not
 * owned here and must stay alive while it is set.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Sprite.h"

namespace platform {

void DescribeType(TypeBuilder<SpriteDrawMode>& t) {
    t.Value("Simple", SpriteDrawMode::Simple).Value("Sliced", SpriteDrawMode::Sliced);
}

void SpriteRenderer::DescribeType(TypeBuilder<SpriteRenderer>& t) {
    t.Base<WorldRenderer>().Module(TypeModule::Platform);
    t.Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite);
    t.Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor);
    t.Property("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::SetDrawMode);
    t.Property("size", &SpriteRenderer::size, &SpriteRenderer::SetSize);
    t.Method("SetMaterialFloat", &SpriteRenderer::SetMaterialFloatByName);
    t.Method("GetMaterialFloat", &SpriteRenderer::GetMaterialFloatByName);
}

SpriteRenderer::SpriteRenderer() { material_.reserve(4); }

glm::vec2 SpriteRenderer::size() const {
    // The set size counts even without a sprite, so bounds() can cover an area where Draw() draws
    // nothing.
    if (drawMode_ == SpriteDrawMode::Sliced) return size_;
    return sprite_ ? sprite_->size() : glm::vec2(0.f);
}

void SpriteRenderer::SetSize(glm::vec2 s) {
    // A NaN or infinity would spread through LocalRect() into the bounds and the drawn corners.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) throw std::invalid_argument("a sprite size must be finite");
    size_ = s;
}

void SpriteRenderer::SetMaterialFloat(std::string_view name, float value) {
    // Copied out so that Draw() needs no search by name; the table gets the value too, so the
    // getters see it.
    if (name == kFlashAmount) flash_ = value;
    for (auto& [k, v] : material_)
        if (k == name) {
            v = value;
            return;
        }
    // Reached only when the name was not found, which keeps each name in the table once.
    material_.emplace_back(std::string(name), value);
}

float SpriteRenderer::GetMaterialFloat(std::string_view name) const {
    for (const auto& [k, v] : material_)
        if (k == name) return v;
    // A parameter set to 0 reads the same as one never set; HasMaterialFloat() tells them apart.
    return 0.f;
}

bool SpriteRenderer::HasMaterialFloat(std::string_view name) const {
    for (const auto& [k, v] : material_)
        if (k == name) return true;
    return false;
}

void SpriteRenderer::SetMaterialFloatByName(std::string name, float value) { SetMaterialFloat(name, value); }
float SpriteRenderer::GetMaterialFloatByName(std::string name) const { return GetMaterialFloat(name); }

void SpriteRenderer::LocalRect(glm::vec2& min, glm::vec2& max) const {
    const glm::vec2 s = size();
    const glm::vec2 pivot = sprite_ ? sprite_->pivot() : glm::vec2(0.5f);
    // With pivot (0.5, 0) and size (2, 3) the rectangle runs from (-1, 0) to (1, 3).
    min = -pivot * s;
    max = min + s;
}

Bounds SpriteRenderer::bounds() const {
    glm::vec2 min, max;
    LocalRect(min, max);
    return WorldBoundsOf(min, max);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!sprite_) return;
    glm::vec2 min, max;
    LocalRect(min, max);
    const bool sliced = drawMode_ == SpriteDrawMode::Sliced;
    glm::vec4 border(0.f);
    // Border pixels become local units: 64 pixels at 256 per unit are 0.25, whatever the set size,
    // so the corners keep their natural size.
    if (sliced) border = sprite_->border() / sprite_->pixelsPerUnit();
    ctx.DrawSprite(*sprite_, transform().localToWorldMatrix(), min, max, sliced, border, color_, flash_);
}

} // namespace platform
