/*
 * Measures a string in a font, renders it to a texture and draws that texture as one quad. The
 * setters only mark the cached metrics and picture stale; the work waits until something asks.
 * Measure() fills the metrics, and Raster() calls it before deciding whether the picture must be
 * rendered again for the current renderer. Draw() goes through Raster() first, so the scale and
 * size it then reads are up to date. The caches are mutable, so const calls write to them.
 */
#include "platform/render/TextBlock.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/DrawContext.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

namespace platform {

void DescribeType(TypeBuilder<TextAlignment>& t) {
    t.Value("UpperLeft", TextAlignment::UpperLeft)
        .Value("UpperCenter", TextAlignment::UpperCenter)
        .Value("UpperRight", TextAlignment::UpperRight)
        .Value("MiddleLeft", TextAlignment::MiddleLeft)
        .Value("MiddleCenter", TextAlignment::MiddleCenter)
        .Value("MiddleRight", TextAlignment::MiddleRight)
        .Value("LowerLeft", TextAlignment::LowerLeft)
        .Value("LowerCenter", TextAlignment::LowerCenter)
        .Value("LowerRight", TextAlignment::LowerRight);
}

TextBlock::TextBlock(float rasterPixelsPerUnit) : rasterPixelsPerUnit_(rasterPixelsPerUnit) {}

TextBlock::~TextBlock() { ReleaseDeviceTexture(device_, texture_); }

void TextBlock::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text.data(), text.size());
    measured_ = false;
    rasterDirty_ = true;
}

void TextBlock::SetFont(const Font* font) {
    if (font == font_) return;
    font_ = font;
    measured_ = false;
    rasterDirty_ = true;
}

void TextBlock::SetLineHeight(float units) {
    if (!std::isfinite(units) || units < 0.f) throw std::invalid_argument("a text size must be a number of at least 0");
    if (units == lineHeight_) return;
    lineHeight_ = units;
    measured_ = false;
    rasterDirty_ = true;
}

const Font* TextBlock::effectiveFont() const { return font_ ? font_ : Font::Default(); }

void TextBlock::Rebuild() const { Measure(); }

glm::vec2 TextBlock::size() const {
    Measure();
    return size_;
}

int TextBlock::lineCount() const {
    Measure();
    return lines_;
}

void TextBlock::Measure() const {
    const Font* font = effectiveFont();
    // The font is compared as well as the flag: a different default font reaches no setter here
    // and would otherwise go unnoticed.
    if (measured_ && font == measuredFont_) return;
    if (font != measuredFont_) rasterDirty_ = true;
    // Set before the early returns, so an empty block counts as measured too, with size and line
    // count 0.
    measured_ = true;
    measuredFont_ = font;
    size_ = {0.f, 0.f};
    lines_ = 0;
    pointSize_ = 0;
    unitsPerPixel_ = 0.f;
    if (!font || text_.empty() || lineHeight_ <= 0.f) return;
    // The point size whose line distance is closest to the wanted height in raster pixels.
    const float wantedPx = lineHeight_ * rasterPixelsPerUnit_;
    const float perPoint = font->LineSkipPerPoint();
    if (perPoint <= 0.f) return;
    // With a height of 1 unit, 256 pixels per unit and 1.25 pixels per point, 204.8 rounds to 205
    // before the clamp.
    pointSize_ = std::clamp(static_cast<int>(std::lround(wantedPx / perPoint)), Font::kMinPixelSize, Font::kMaxPixelSize);
    const int skip = font->LineSkip(pointSize_);
    if (skip <= 0) return;
    // Taken from the real line distance, so rounding the point size never changes the line height:
    // 1 unit over 250 pixels gives 0.004.
    unitsPerPixel_ = lineHeight_ / static_cast<float>(skip);
    int widest = 0;
    std::string_view rest(text_);
    // Each newline starts another line, even at the end: "a\n" counts as 2.
    for (;;) {
        const std::size_t nl = rest.find('\n');
        widest = std::max(widest, font->LineWidth(rest.substr(0, nl), pointSize_));
        ++lines_;
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    size_ = {static_cast<float>(widest) * unitsPerPixel_, static_cast<float>(lines_) * lineHeight_};
}

glm::vec2 TextBlock::AlignedMin(glm::vec2 size, TextAlignment a, glm::vec2 boxMin, glm::vec2 boxMax) {
    // Relies on the enum's order, three columns to a row: MiddleRight is 5, so column 2 and row 1.
    const int i = static_cast<int>(a);
    const int col = i % 3, row = i / 3; // col: left/center/right, row: upper/middle/lower
    glm::vec2 m;
    m.x = col == 0 ? boxMin.x : col == 1 ? (boxMin.x + boxMax.x - size.x) * 0.5f : boxMax.x - size.x;
    m.y = row == 0 ? boxMax.y - size.y : row == 1 ? (boxMin.y + boxMax.y - size.y) * 0.5f : boxMin.y;
    return m;
}

bool TextBlock::Raster(DrawContext& ctx, TextAlignment alignment) const {
    Measure();
    const int col = static_cast<int>(alignment) % 3;
    const int rasterCol = static_cast<int>(rasterAlignment_) % 3;
    // The horizontal alignment is baked into the picture, but shifts lines only against each
    // other. A single line therefore keeps its picture when the alignment changes, as does a
    // change of row alone.
    if (!rasterDirty_ && texture_ && device_ == ctx.device() && (lines_ < 2 || col == rasterCol)) return true;
    // The text changed, or this renderer has no picture of it yet: draw it. Only the renderer
    // keeps the pixels; another renderer has the text drawn again.
    rasterDirty_ = false;
    rasterAlignment_ = alignment;
    if (device_ == ctx.device()) ctx.FlushIfUsing(texture_); // a draw of the old picture may still wait
    ReleaseDeviceTexture(device_, texture_);
    texture_ = nullptr;
    device_ = 0;
    pictureWidth_ = pictureHeight_ = 0;
    const Font* font = measuredFont_;
    if (!font || pointSize_ <= 0 || text_.empty()) return false;
    TTF_Font* f = font->At(pointSize_);
    if (!f) return false;
    // The alignment is state of the TTF_Font, not an argument of the render call, so it is set
    // before each render.
    TTF_SetFontWrappedAlign(f, col == 0 ? TTF_WRAPPED_ALIGN_LEFT : col == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    // A wrap length of 0 breaks lines only at newlines, as Measure() counts them. The picture is
    // white and Draw() passes the colour, so a new colour needs no new picture.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    ++rasterCount_;
    if (!surface) return false;
    texture_ = ctx.MakeTexture(surface);
    pictureWidth_ = surface->w;
    pictureHeight_ = surface->h;
    SDL_FreeSurface(surface);
    // After a failure texture_ stays null, which makes the next draw try again although
    // rasterDirty_ is already cleared.
    device_ = texture_ ? ctx.device() : 0;
    return texture_ != nullptr;
}

void TextBlock::Draw(DrawContext& ctx, const glm::mat4& localToWorld, glm::vec2 min, TextAlignment alignment, Color color) const {
    // A pass without a renderer (listing the first frame's pictures ahead of it) draws no text.
    if (text_.empty() || color.a <= 0.f || !ctx.sdl()) return;
    if (!Raster(ctx, alignment)) return;
    // The picture is exactly the measured block: the widest line by the lines' distances.
    const glm::vec2 picture(static_cast<float>(pictureWidth_) * unitsPerPixel_,
                            static_cast<float>(pictureHeight_) * unitsPerPixel_);
    // With y pointing up, the picture hangs from the block's top edge, so any difference in height
    // shows at the bottom.
    const glm::vec2 top(min.x, min.y + size_.y);
    ctx.DrawQuad(texture_, localToWorld, {top.x, top.y - picture.y}, {top.x + picture.x, top.y}, {0.f, 0.f, 1.f, 1.f}, color);
}

} // namespace platform
