#pragma once
// Text in the world, at the object's transform. A font size of s gives a line height of s x 0.1
// world units before the object's scale. `alignment` says which point of the text block sits at
// the object's position (MiddleCenter: the block's centre). Bounds follow the text at once: every
// change is measured on demand, and Rebuild() measures right away. The text's picture is rendered
// again only when the text, the font or the size changes.
#include <string>
#include <string_view>

#include "platform/render/Font.h" // whole, for code that reflects its own `const Font*` fields
#include "platform/render/TextBlock.h"
#include "platform/render/Tintable.h"
#include "platform/render/WorldRenderer.h"

namespace platform {

class TextLabel : public WorldRenderer, public Tintable {
    ZINTOR_REFLECT(TextLabel)
public:
    static constexpr float kLineHeightPerFontSize = 0.1f;
    // Picture pixels per world unit (twice the reference screen's 128).
    static constexpr float kRasterPixelsPerUnit = 256.f;

    TextLabel();

    const std::string& text() const { return block_.text(); }
    void SetText(const std::string& text) { block_.SetText(text); }
    // nullptr: the default font.
    const Font* font() const { return block_.font(); }
    void SetFont(const Font* font) { block_.SetFont(font); }
    float fontSize() const { return fontSize_; }
    // Raises std::invalid_argument for a negative or non-finite size.
    void SetFontSize(float size);
    Color color() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }

    // Measures the text now, so that bounds() fits it.
    void Rebuild() { block_.Rebuild(); }
    // Measures `text` at `fontSize` in this label's font, as the label would show it, and changes
    // nothing here: a text measured ahead (at load) costs nothing when it is shown (Font keeps it).
    void Prepare(std::string_view text, float fontSize) const;
    // The text block's size in local units (before the object's scale).
    glm::vec2 textSize() const { return block_.size(); }
    int lineCount() const { return block_.lineCount(); }
    float lineHeight() const { return block_.lineHeight(); }
    void LocalRect(glm::vec2& min, glm::vec2& max) const;
    Bounds bounds() const override;
    void Draw(DrawContext& ctx) override;

    const TextBlock& block() const { return block_; }

private:
    TextBlock block_;
    float fontSize_ = 10.f;
    Color color_ = Color::White();
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
};

} // namespace platform
