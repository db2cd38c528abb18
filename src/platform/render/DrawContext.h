#pragma once
// Drawing into one SDL renderer for one frame: world coordinates go through the main camera onto the
// target's pixels (top-left origin), quads and nine-slices are sent as textured triangles, so any
// rotation and scale of the hierarchy draws exactly. Renderers and canvases draw through this.
//
// Consecutive draws of the same texture with the same blend mode wait in a batch and go to SDL as
// one SDL_RenderGeometry call; anything else (another texture or blend mode, the end of the frame)
// sends what waits first, so the painter's order is never changed. The triangles are the ones each
// draw would have sent alone, in the same order: the picture is the same to the byte.
//
// Every SDL renderer the game draws with is a "device" with a serial number that is never reused;
// textures keep one SDL texture per device and drop it when that device is gone.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Color.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class Sprite;
class Camera;
class Texture;
class DrawRecorder;

// Opaque: no blending, for fully opaque pictures drawn at full alpha (the same picture, less work).
enum class BlendMode : std::uint8_t { Alpha, Additive, Opaque };

// The live SDL renderers, by serial.
class RenderDevices {
public:
    static std::uint64_t Add(SDL_Renderer* renderer);
    static void Remove(std::uint64_t serial);
    static bool IsAlive(std::uint64_t serial);
};

// A vertex as SDL_RenderGeometry takes it.
struct DrawVertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

// The room for the draws of a frame that wait to go to SDL together. A renderer keeps one from frame
// to frame; its room is taken once, when it first draws (a renderer that never draws takes none),
// and a draw that would not fit sends what waits first, so drawing allocates nothing after that.
// `batching` off sends every draw by itself (one SDL call each), the way to compare a batched
// picture with one drawn draw by draw.
class DrawBatch {
public:
    static constexpr int kMaxVertices = 1024, kMaxIndices = 1536;
    explicit DrawBatch(bool batching = true) : batching_(batching) {}

private:
    friend class DrawContext;
    void Reserve();
    bool batching_;
    std::unique_ptr<DrawVertex[]> vertices_;
    std::unique_ptr<int[]> indices_;
};

class DrawContext {
public:
    // `width` x `height`: the target's size in (logical) pixels. The camera maps the screen onto
    // `screen` (x, y from the top-left, width, height in target pixels; the whole target when its
    // size is 0): a target of another shape shows the world around the screen as well.
    // `batch` is the room the draws wait in (the renderer's, kept from frame to frame); without
    // one the context makes its own when it first draws. A pass that only lists pictures
    // (CollectTexturesInto) may have no renderer: it lists the sprites' pictures and skips texts.
    DrawContext(SDL_Renderer* renderer, std::uint64_t device, int width, int height, const Camera& camera,
                DrawBatch* batch = nullptr, glm::vec4 screen = glm::vec4(0.f));
    // Sends whatever still waits.
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    std::uint64_t device() const { return device_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The frame starts cleared to `color` (and the bars around a letterboxed picture black), unless
    // the first thing drawn is an opaque picture covering the whole target: then only the bars are
    // cleared, or nothing when there are none. Finish() clears a frame nothing was drawn in.
    void ClearBeforeFirstDraw(Color color, bool letterboxed);
    // Does the pending clear (for a frame nothing was drawn in) and sends the waiting draws.
    void Finish();
    // Sends the waiting draws to SDL now.
    void Flush();
    // Sends the waiting draws if they use `texture`: before that texture is destroyed.
    void FlushIfUsing(const SDL_Texture* texture) {
        if (batchTexture_ == texture && batchIndices_ > 0) Flush();
    }
    // SDL_RenderGeometry calls made so far.
    int drawCalls() const { return drawCalls_; }
    // Every clear, draw call and new picture of this context is also written to `recorder`.
    void RecordInto(DrawRecorder* recorder) { recorder_ = recorder; }
    // An SDL texture of these pixels for this context's renderer, blended by alpha and filtered
    // linearly (nullptr when SDL cannot make it); the recorder, if any, is told of it.
    SDL_Texture* MakeTexture(SDL_Surface* pixels);
    // A pass that draws nothing and only lists the pictures the frame's sprites would use (so that
    // they can be decoded together before the first frame draws them).
    void CollectTexturesInto(std::vector<const Texture*>* out) { collect_ = out; }
    // True once the frame was filled with the clear colour (false while pending or when covered).
    bool filledClear() const { return filledClear_; }
    // A pass that draws nothing and notes where opaque sprites will hide what is under them: the
    // cores of sprites drawn unturned at full alpha. In the pass after it, an opaque picture that
    // covers the whole target as the frame's first draw (the sky) is drawn around those places
    // only, since everything there is drawn over opaquely. (Not in the software renderer, which
    // resamples each quad from its own corners.) Returns whether the renderer draws that way.
    bool BeginCoverPass();
    void EndCoverPass() { coverPass_ = false; }
    // The places noted by the last cover pass (pixels: x0, y0, x1, y1).
    int hiddenCount() const { return holeCount_; }

    // The rectangle [min, max] of a local frame (x right, y up), textured with `uv` (u0, v0, u1, v1
    // in texture space, v down; u0/v0 belong to min.x/max.y) or flat when `texture` is null.
    void DrawQuad(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv, Color color,
                  BlendMode blend = BlendMode::Alpha);
    // The same as a nine-slice: `border` (left, bottom, right, top) in local units keeps the corners
    // unstretched; `uvBorder` is the same border in texture space. Borders wider than the rectangle
    // shrink in proportion.
    void DrawSliced(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                    glm::vec4 border, glm::vec4 uvBorder, Color color, BlendMode blend = BlendMode::Alpha);
    // The convex polygon `outline` (fractions of [min, max], origin at min) of the rectangle that
    // DrawQuad would draw, textured as that rectangle would be there.
    void DrawOutline(SDL_Texture* texture, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                     std::span<const glm::vec2> outline, Color color, BlendMode blend = BlendMode::Alpha);
    // A sprite over [min, max]: whole (stretched), only what its outline holds, or nine-sliced with
    // `border` in local units. A `flash` above 0 adds a white pass of that strength over the
    // sprite's shape.
    void DrawSprite(const Sprite& sprite, const glm::mat4& localToWorld, glm::vec2 min, glm::vec2 max, bool sliced,
                    glm::vec4 border, Color color, float flash = 0.f);

private:
    // Adds the draw in `vertices_` to the batch (sending the batch first when it cannot join it).
    void Submit(SDL_Texture* texture, int vertexCount, const int* indices, int indexCount, BlendMode blend);
    // Does the pending clear, unless the quad about to be drawn (opaque) covers the whole target.
    void ResolveClear(int vertexCount, BlendMode blend);
    void Affine(const glm::mat4& localToWorld, float out[6]) const;
    void Snap(const float affine[6], int vertexCount);
    // The n x n vertices of a grid (rows top to bottom, columns left to right), transformed by `affine`.
    void FillGrid(const float affine[6], int n, const float* xs, const float* ys, const float* us, const float* vs, Color color);

    SDL_Renderer* renderer_;
    std::uint64_t device_;
    int width_, height_;
    // world -> pixels: px = ax * x + bx, py = ay * y + by
    float ax_, bx_, ay_, by_;
    bool snap_ = false;
    bool clearPending_ = false;
    bool letterboxed_ = false;
    bool filledClear_ = false;
    // Draws `texture` over the whole target (the quad in `vertices_`) around the noted holes.
    void SubmitAround(SDL_Texture* texture, BlendMode blend);
    std::vector<const Texture*>* collect_ = nullptr;
    static constexpr int kMaxHoles = 16;
    bool coverPass_ = false;
    std::array<glm::vec4, kMaxHoles> holes_{};
    std::array<const Sprite*, kMaxHoles> holeOwners_{};
    int holeCount_ = 0;
    const Sprite* drawing_ = nullptr; // the sprite whose draw is being sent
    DrawRecorder* recorder_ = nullptr;
    Color clear_{};
    std::array<DrawVertex, 16> vertices_{}; // the draw being built
    // The draws waiting to be sent: all of one texture (none for flat colour) and blend mode.
    DrawBatch* batch_;
    std::unique_ptr<DrawBatch> ownBatch_;
    SDL_Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;
    int batchVertices_ = 0, batchIndices_ = 0;
    int drawCalls_ = 0;
};

} // namespace platform
