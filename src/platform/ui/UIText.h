#pragma once
// Interface text inside the element's rectangle: `fontSize` is the line height in canvas units;
// `alignment` places the text block in the rectangle (it may overflow it). Not a raycast target
// unless asked. The picture is rendered again only when the text, font or size changes.
#include <string>

#include "platform/render/Font.h" // whole, for code that reflects its own `const Font*` fields
#include "platform/render/TextBlock.h"
#include "platform/ui/UIGraphic.h"

namespace platform {

class UIText : public UIGraphic {
    ZINTOR_REFLECT(UIText)
public:
    UIText();

    const std::string& text() const { return block_.text(); }
    void SetText(const std::string& text) { block_.SetText(text); }
    const Font* font() const { return block_.font(); }
    void SetFont(const Font* font) { block_.SetFont(font); }
    float fontSize() const { return block_.lineHeight(); }
    // Raises std::invalid_argument for a negative or non-finite size.
    void SetFontSize(float size) { block_.SetLineHeight(size); }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }

    void Rebuild() { block_.Rebuild(); }
    // The text block's size in canvas units.
    glm::vec2 preferredSize() const { return block_.size(); }
    const TextBlock& block() const { return block_; }

    void DrawGraphic(DrawContext& ctx) override;

private:
    TextBlock block_;
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
};

} // namespace platform
