#include "platform/render/DrawContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/DriverCall.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawRecorder.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {
struct LiveDevice {
    std::uint64_t serial;
    SDL_Renderer* renderer;
};
std::vector<LiveDevice>& Live() {
    static std::vector<LiveDevice> live;
    return live;
}
std::uint64_t g_nextSerial = 1;

std::uint8_t ToByte(float v) {
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<std::uint8_t>(v * 255.f + 0.5f);
}

// Two triangles per cell of a 4x4 vertex grid (row-major, 4 vertices per row).
constexpr std::array<int, 54> MakeSliceIndices() {
    std::array<int, 54> idx{};
    int k = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int a = row * 4 + col, b = a + 1, c = a + 4, d = a + 5;
            idx[k++] = a;
            idx[k++] = b;
            idx[k++] = d;
            idx[k++] = a;
            idx[k++] = d;
            idx[k++] = c;
        }
    return idx;
}
constexpr std::array<int, 54> kSliceIndices = MakeSliceIndices();
constexpr int kQuadIndices[6] = {0, 1, 3, 0, 3, 2};
// A convex outline of up to 16 points as a fan of triangles around its first point.
constexpr std::array<int, 42> MakeFanIndices() {
    std::array<int, 42> idx{};
    for (int t = 0; t < 14; ++t) {
        idx[3 * t] = 0;
        idx[3 * t + 1] = t + 1;
        idx[3 * t + 2] = t + 2;
    }
    return idx;
}
constexpr std::array<int, 42> kFanIndices = MakeFanIndices();
} // namespace

std::uint64_t RenderDevices::Add(SDL_Renderer* renderer) {
    const std::uint64_t s = g_nextSerial++;
    Live().push_back({s, renderer});
    return s;
}
void RenderDevices::Remove(std::uint64_t serial) {
    auto& l = Live();
    l.erase(std::remove_if(l.begin(), l.end(), [serial](const LiveDevice& d) { return d.serial == serial; }), l.end());
}
bool RenderDevices::IsAlive(std::uint64_t serial) {
    for (const LiveDevice& d : Live())
        if (d.serial == serial) return true;
    return false;
}

void DrawBatch::Reserve() {
    if (vertices_) return;
    vertices_.reset(new DrawVertex[kMaxVertices]); // left unset: only what a frame writes is read
    indices_.reset(new int[kMaxIndices]);
}

DrawContext::DrawContext(SDL_Renderer* renderer, std::uint64_t device, int width, int height, const Camera& camera,
                         DrawBatch* batch, glm::vec4 screen)
    : renderer_(renderer), device_(device), width_(width), height_(height), batch_(batch) {
    const glm::vec3 c = camera.position();
    const float hy = camera.orthographicSize();
    if (!(screen.z > 0.f && screen.w > 0.f)) {
        const float hx = hy * static_cast<float>(width) / static_cast<float>(height);
        ax_ = static_cast<float>(width) / (2.f * hx);
        bx_ = (hx - c.x) * ax_;
        ay_ = -static_cast<float>(height) / (2.f * hy);
        by_ = static_cast<float>(height) + (hy - c.y) * ay_;
    } else {
        const float hx = hy * screen.z / screen.w;
        ax_ = screen.z / (2.f * hx);
        bx_ = screen.x + (hx - c.x) * ax_;
        ay_ = -screen.w / (2.f * hy);
        by_ = screen.y + screen.w + (hy - c.y) * ay_;
    }
    // The software renderer copies unrotated quads as whole-pixel rectangles, rounding each edge
    // by itself: neighbouring cells of a nine-slice would leave a crack between them. Whole-pixel
    // corners keep them together.
    SDL_RendererInfo info;
    snap_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void DrawContext::Snap(const float a[6], int vertexCount) {
    if (!snap_ || a[1] != 0.f || a[3] != 0.f) return;
    for (int i = 0; i < vertexCount; ++i) {
        vertices_[i].x = std::nearbyint(vertices_[i].x);
        vertices_[i].y = std::nearbyint(vertices_[i].y);
    }
}

void DrawContext::Affine(const glm::mat4& m, float out[6]) const {
    // pixel = A * (x, y, 1) with the local->world matrix folded in (z is ignored: orthographic).
    out[0] = ax_ * m[0][0];
    out[1] = ax_ * m[1][0];
    out[2] = ax_ * m[3][0] + bx_;
    out[3] = ay_ * m[0][1];
    out[4] = ay_ * m[1][1];
    out[5] = ay_ * m[3][1] + by_;
}

void DrawContext::ClearBeforeFirstDraw(Color color, bool letterboxed) {
    clearPending_ = true;
    clear_ = color;
    letterboxed_ = letterboxed;
}

DrawContext::~DrawContext() { Flush(); }

void DrawContext::Finish() {
    if (collect_) return;
    ResolveClear(0, BlendMode::Alpha);
    Flush();
}

void DrawContext::ResolveClear(int vertexCount, BlendMode blend) {
    if (!clearPending_) return;
    clearPending_ = false;
    bool covered = false;
    if (blend == BlendMode::Opaque && vertexCount == 4) {
        // An axis-aligned quad (rows top to bottom) reaching every edge of the target.
        const DrawVertex* v = vertices_.data();
        const bool aligned = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
        const float x0 = std::min(v[0].x, v[1].x), x1 = std::max(v[0].x, v[1].x);
        const float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
        covered = aligned && x0 <= 0.f && y0 <= 0.f && x1 >= static_cast<float>(width_) && y1 >= static_cast<float>(height_);
    }
    // Black bars around a letterboxed picture (the clear reaches the whole window), the clear colour inside it.
    if (letterboxed_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        const DriverCall driver;
        SDL_RenderClear(renderer_);
        if (recorder_) recorder_->Clear(0, 0, 0, 255, true);
    }
    if (covered) return;
    filledClear_ = true;
    const std::uint8_t r = ToByte(clear_.r), g = ToByte(clear_.g), b = ToByte(clear_.b), a = ToByte(clear_.a);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    const SDL_Rect screen{0, 0, width_, height_};
    const DriverCall driver;
    SDL_RenderFillRect(renderer_, &screen);
    if (recorder_) recorder_->Clear(r, g, b, a, false);
}

SDL_Texture* DrawContext::MakeTexture(SDL_Surface* pixels) {
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    if (recorder_) recorder_->Uploaded(tex, pixels);
    return tex;
}

namespace {
SDL_BlendMode SdlBlend(BlendMode blend) {
    switch (blend) {
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}
} // namespace

void DrawContext::Submit(SDL_Texture* texture, int vertexCount, const int* indices, int indexCount, BlendMode blend) {
    static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
    if (collect_ || coverPass_) return;
    // A draw wholly off the target shows nothing: it is not sent.
    float x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
    for (int i = 1; i < vertexCount; ++i) {
        x0 = std::min(x0, vertices_[i].x);
        x1 = std::max(x1, vertices_[i].x);
        y0 = std::min(y0, vertices_[i].y);
        y1 = std::max(y1, vertices_[i].y);
    }
    if (x1 <= 0.f || y1 <= 0.f || x0 >= static_cast<float>(width_) || y0 >= static_cast<float>(height_)) return;
    const bool first = clearPending_;
    ResolveClear(vertexCount, blend);
    if (first && holeCount_ > 0 && !filledClear_ && blend == BlendMode::Opaque && vertexCount == 4 && texture) {
        // The first draw covers the target opaquely (ResolveClear found it so): around the holes only.
        SubmitAround(texture, blend);
        return;
    }
    // SDL refuses a textured draw whose texture coordinates leave 0..1 and draws none of it: such a
    // draw is left out here, or it would take the whole batch with it.
    if (texture)
        for (int i = 0; i < vertexCount; ++i) {
            const DrawVertex& v = vertices_[i];
            if (v.u < 0.f || v.v < 0.f || v.u > 1.f || v.v > 1.f) return;
        }
    if (!batch_) {
        ownBatch_ = std::make_unique<DrawBatch>();
        batch_ = ownBatch_.get();
    }
    batch_->Reserve();
    if (batchIndices_ > 0 &&
        (texture != batchTexture_ || blend != batchBlend_ || batchVertices_ + vertexCount > DrawBatch::kMaxVertices ||
         batchIndices_ + indexCount > DrawBatch::kMaxIndices))
        Flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
    std::copy_n(vertices_.data(), vertexCount, batch_->vertices_.get() + batchVertices_);
    int* out = batch_->indices_.get() + batchIndices_;
    for (int i = 0; i < indexCount; ++i) out[i] = indices[i] + batchVertices_;
    batchVertices_ += vertexCount;
    batchIndices_ += indexCount;
    // Flat colour blended other than by alpha goes alone: SDL's software renderer fills an
    // unrotated flat quad with alpha blending whatever was asked, and puts the asked mode back only
    // at the end of the call, so flat triangles after it in the same call would blend as well.
    if (!batch_->batching_ || (!texture && blend != BlendMode::Alpha)) Flush();
}

void DrawContext::Flush() {
    if (batchIndices_ == 0) return;
    const SDL_BlendMode mode = SdlBlend(batchBlend_);
    if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    {
        const DriverCall driver;
        SDL_RenderGeometry(renderer_, batchTexture_, reinterpret_cast<const SDL_Vertex*>(batch_->vertices_.get()), batchVertices_,
                           batch_->indices_.get(), batchIndices_);
    }
    if (recorder_)
        recorder_->Geometry(batchTexture_, mode, batch_->vertices_.get(), batchVertices_, batch_->indices_.get(), batchIndices_);
    ++drawCalls_;
    batchVertices_ = batchIndices_ = 0;
}

bool DrawContext::BeginCoverPass() {
    holeCount_ = 0;
    if (snap_ || collect_) return false;
    coverPass_ = true;
    return true;
}

void DrawContext::SubmitAround(SDL_Texture* texture, BlendMode blend) {
    // The whole quad, rows top to bottom: what a point of the target takes from it.
    const DrawVertex whole[4] = {vertices_[0], vertices_[1], vertices_[2], vertices_[3]};
    const float x0 = whole[0].x, x1 = whole[1].x, y0 = whole[0].y, y1 = whole[2].y;
    auto at = [&](float x, float y) {
        DrawVertex v = whole[0];
        v.x = x;
        v.y = y;
        v.u = whole[0].u + (whole[1].u - whole[0].u) * (x - x0) / (x1 - x0);
        v.v = whole[0].v + (whole[2].v - whole[0].v) * (y - y0) / (y1 - y0);
        return v;
    };
    // Bands between the holes' top and bottom edges; in each, the runs no hole spans.
    std::array<float, 2 * kMaxHoles + 2> ys{};
    int n = 0;
    ys[n++] = y0;
    ys[n++] = y1;
    // A sprite hides nothing of itself: its own holes are left out.
    int kept = 0;
    for (int i = 0; i < holeCount_; ++i)
        if (holeOwners_[i] != drawing_) {
            holes_[kept] = holes_[i];
            holeOwners_[kept++] = holeOwners_[i];
        }
    holeCount_ = kept;
    for (int i = 0; i < holeCount_; ++i) {
        ys[n++] = holes_[i].y;
        ys[n++] = holes_[i].w;
    }
    std::sort(ys.begin(), ys.begin() + n);
    n = static_cast<int>(std::unique(ys.begin(), ys.begin() + n) - ys.begin());
    for (int b = 0; b + 1 < n; ++b) {
        const float ya = ys[b], yb = ys[b + 1];
        if (ya < y0 || yb > y1 || yb <= ya) continue;
        // The holes across the whole band, left to right.
        std::array<glm::vec2, kMaxHoles> spans{};
        int m = 0;
        for (int i = 0; i < holeCount_; ++i)
            if (holes_[i].y <= ya && holes_[i].w >= yb) spans[m++] = {holes_[i].x, holes_[i].z};
        std::sort(spans.begin(), spans.begin() + m, [](glm::vec2 p, glm::vec2 q) { return p.x < q.x; });
        float x = x0;
        for (int i = 0; i <= m; ++i) {
            const float xe = i < m ? spans[i].x : x1;
            if (xe > x) {
                vertices_[0] = at(x, ya);
                vertices_[1] = at(xe, ya);
                vertices_[2] = at(x, yb);
                vertices_[3] = at(xe, yb);
                Submit(texture, 4, kQuadIndices, 6, blend);
            }
            if (i < m) x = std::max(x, spans[i].y);
        }
    }
}

void DrawContext::FillGrid(const float a[6], int n, const float* xs, const float* ys, const float* us, const float* vs,
                           Color color) {
    const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), al = ToByte(color.a);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            DrawVertex& v = vertices_[row * n + col];
            v.x = a[0] * xs[col] + a[1] * ys[row] + a[2];
            v.y = a[3] * xs[col] + a[4] * ys[row] + a[5];
            v.r = r;
            v.g = g;
            v.b = b;
            v.a = al;
            v.u = us[col];
            v.v = vs[row];
        }
}

void DrawContext::DrawQuad(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                           Color color, BlendMode blend) {
    if (color.a <= 0.f) return;
    float a[6];
    Affine(localToWorld, a);
    const float xs[2] = {min.x, max.x}, ys[2] = {max.y, min.y}; // top row first
    const float us[2] = {uv.x, uv.z}, vs[2] = {uv.y, uv.w};
    FillGrid(a, 2, xs, ys, us, vs, color);
    Snap(a, 4);
    Submit(texture, 4, kQuadIndices, 6, blend);
}

void DrawContext::DrawSliced(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                             glm::vec4 border, glm::vec4 uvBorder, Color color, BlendMode blend) {
    if (color.a <= 0.f) return;
    const float w = std::abs(max.x - min.x), h = std::abs(max.y - min.y);
    // Borders that do not fit shrink together so the corners meet.
    const float bw = border.x + border.z, bh = border.y + border.w;
    const float fx = bw > w && bw > 0.f ? w / bw : 1.f;
    const float fy = bh > h && bh > 0.f ? h / bh : 1.f;
    float a[6];
    Affine(localToWorld, a);
    // Rows top to bottom, columns left to right.
    const float xs[4] = {min.x, min.x + border.x * fx, max.x - border.z * fx, max.x};
    const float ys[4] = {max.y, max.y - border.w * fy, min.y + border.y * fy, min.y};
    const float us[4] = {uv.x, uv.x + uvBorder.x, uv.z - uvBorder.z, uv.z};
    const float vs[4] = {uv.y, uv.y + uvBorder.w, uv.w - uvBorder.y, uv.w};
    FillGrid(a, 4, xs, ys, us, vs, color);
    Snap(a, 16);
    Submit(texture, 16, kSliceIndices.data(), static_cast<int>(kSliceIndices.size()), blend);
}

void DrawContext::DrawSprite(const Sprite& sprite, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, bool sliced,
                             glm::vec4 border, Color color, float flash) {
    // A transparent picture shows nothing: it need not reach the renderer (until it shows).
    if (color.a <= 0.f) return;
    if (collect_) {
        collect_->push_back(&sprite.texture());
        return;
    }
    SDL_Texture* tex = sprite.texture().Acquire(*this);
    if (!tex) return;
    const bool slice = sliced && sprite.hasBorder();
    drawing_ = &sprite;
    if (coverPass_) {
        float a[6];
        Affine(localToWorld, a);
        if (!slice && sprite.hasCore() && color.a >= 1.f && a[1] == 0.f && a[3] == 0.f && holeCount_ < kMaxHoles) {
            const glm::vec4 c = sprite.core();
            const float lx0 = min.x + (max.x - min.x) * c.x, lx1 = min.x + (max.x - min.x) * c.z;
            const float ly0 = min.y + (max.y - min.y) * c.y, ly1 = min.y + (max.y - min.y) * c.w;
            // Whole pixels inside the core: every pixel whose centre is in the hole is drawn over.
            const float px0 = std::max(0.f, std::ceil(std::min(a[0] * lx0, a[0] * lx1) + a[2]));
            const float px1 = std::min(static_cast<float>(width_), std::floor(std::max(a[0] * lx0, a[0] * lx1) + a[2]));
            const float py0 = std::max(0.f, std::ceil(std::min(a[4] * ly0, a[4] * ly1) + a[5]));
            const float py1 = std::min(static_cast<float>(height_), std::floor(std::max(a[4] * ly0, a[4] * ly1) + a[5]));
            // Only holes worth their triangles.
            if (px1 - px0 >= 16.f && py1 - py0 >= 16.f) {
                holeOwners_[holeCount_] = &sprite;
                holes_[holeCount_++] = {px0, py0, px1, py1};
            }
        }
        return;
    }
    // A fully opaque picture at full alpha covers what is under it: no blending needed.
    const BlendMode blend = sprite.texture().opaque() && color.a >= 1.f ? BlendMode::Opaque : BlendMode::Alpha;
    // Only what the outline holds is drawn, with the texture coordinates the whole would have
    // there: the same samples, less to fill. (The software renderer resamples each unrotated quad
    // by itself, from its own corners: a part would be sampled at another phase than the whole,
    // so there the whole is drawn.)
    const bool outlined = !slice && !snap_ && !sprite.outline().empty();
    if (outlined) {
        DrawOutline(tex, localToWorld, min, max, sprite.uv(), sprite.outline(), color, blend);
    } else if (slice) {
        DrawSliced(tex, localToWorld, min, max, sprite.uv(), border, sprite.uvBorder(), color, blend);
    } else {
        DrawQuad(tex, localToWorld, min, max, sprite.uv(), color, blend);
    }
    if (flash > 0.f) {
        SDL_Texture* white = sprite.texture().AcquireSilhouette(*this);
        if (!white) return;
        const Color add(1.f, 1.f, 1.f, std::min(1.f, flash) * color.a);
        if (outlined) DrawOutline(white, localToWorld, min, max, sprite.uv(), sprite.outline(), add, BlendMode::Additive);
        else if (slice)
            DrawSliced(white, localToWorld, min, max, sprite.uv(), border, sprite.uvBorder(), add, BlendMode::Additive);
        else DrawQuad(white, localToWorld, min, max, sprite.uv(), add, BlendMode::Additive);
    }
}

void DrawContext::DrawOutline(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                              std::span<const glm::vec2> outline, Color color, BlendMode blend) {
    if (color.a <= 0.f) return;
    float a[6];
    Affine(localToWorld, a);
    const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), al = ToByte(color.a);
    const int n = static_cast<int>(std::min(outline.size(), vertices_.size()));
    for (int i = 0; i < n; ++i) {
        const glm::vec2 f = outline[static_cast<std::size_t>(i)];
        const float x = min.x + (max.x - min.x) * f.x, y = min.y + (max.y - min.y) * f.y;
        DrawVertex& v = vertices_[static_cast<std::size_t>(i)];
        v.x = a[0] * x + a[1] * y + a[2];
        v.y = a[3] * x + a[4] * y + a[5];
        v.r = r;
        v.g = g;
        v.b = b;
        v.a = al;
        v.u = uv.x + (uv.z - uv.x) * f.x;
        v.v = uv.w + (uv.y - uv.w) * f.y; // v runs down, f.y up
    }
    Submit(texture, n, kFanIndices.data(), 3 * (n - 2), blend);
}

} // namespace platform
