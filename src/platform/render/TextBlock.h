#pragma once
// Laid-out text shared by the world labels and the interface texts: a string, a font and a line
// height in the owner's local units. Metrics come from the font at once (no window needed); the
// picture of the text is rendered only when the text, the font or the size changes, and then only
// when something draws it.
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Color.h"
#include "platform/reflect/Reflect.h"

struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class DrawContext;
class Font;

enum class TextAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
void DescribeType(TypeBuilder<TextAlignment>& t);

class TextBlock {
public:
    // `rasterPixelsPerUnit`: how many pixels of the rendered picture make one local unit.
    explicit TextBlock(float rasterPixelsPerUnit);
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    // nullptr: the default font (Font::Default()).
    const Font* font() const { return font_; }
    void SetFont(const Font* font);
    float lineHeight() const { return lineHeight_; }
    // Raises std::invalid_argument for a negative or non-finite height.
    void SetLineHeight(float units);

    // Measures now when something changed (everything below does it on demand too).
    void Rebuild() const;
    // Local units: the widest line by the number of lines times the line height; (0, 0) when empty.
    glm::vec2 size() const;
    int lineCount() const;
    // The font that is actually used (the set one or the default); nullptr when there is none.
    const Font* effectiveFont() const;

    // Where a block of `size` sits inside [boxMin, boxMax] for an alignment; a point box
    // (boxMin == boxMax) puts the aligned corner or edge on that point. Returns the block's min corner.
    static glm::vec2 AlignedMin(glm::vec2 size, TextAlignment alignment, glm::vec2 boxMin, glm::vec2 boxMax);

    // Draws the block with its bottom-left corner at `min` of the local frame.
    void Draw(DrawContext& ctx, const glm::mat4& localToWorld, glm::vec2 min, TextAlignment alignment, Color color) const;

    // How many times the picture has been rendered (tests: it must not happen every frame).
    std::uint64_t rasterCount() const { return rasterCount_; }

private:
    void Measure() const;
    bool Raster(DrawContext& ctx, TextAlignment alignment) const;

    float rasterPixelsPerUnit_;
    std::string text_;
    const Font* font_ = nullptr;
    float lineHeight_ = 1.f;

    mutable bool measured_ = false;
    mutable const Font* measuredFont_ = nullptr;
    mutable int pointSize_ = 0;
    mutable float unitsPerPixel_ = 0.f;
    mutable glm::vec2 size_{0.f};
    mutable int lines_ = 0;

    mutable bool rasterDirty_ = true;
    mutable TextAlignment rasterAlignment_ = TextAlignment::MiddleCenter;
    mutable int pictureWidth_ = 0, pictureHeight_ = 0; // of the drawn text, in pixels
    mutable std::uint64_t device_ = 0;
    mutable SDL_Texture* texture_ = nullptr;
    mutable std::uint64_t rasterCount_ = 0;
};

} // namespace platform
