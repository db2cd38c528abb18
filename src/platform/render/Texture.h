#pragma once
// A picture: an image file, or pixels made in memory (an SDL surface in 32-bit ARGB; a file's
// pixels may also be ABGR, as the PNG reader gives them). A file's size
// is read from its header at load, so sprites know their sizes without a window and headless runs
// decode nothing; its pixels are decoded (with SDL2_image) when a renderer first draws it and freed
// again once that renderer holds them, to be decoded anew only for another renderer or for the
// white silhouette of a flash. Each SDL renderer that draws it gets its own SDL texture on first
// use. A picture whose every pixel is fully opaque says so once its pixels have been seen, and is
// then drawn without blending.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/core/Color.h"
#include "platform/reflect/Reflect.h"

struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class DrawContext;

class TextureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Texture {
    ZINTOR_REFLECT_PLAIN(Texture)
public:
    // The largest picture: 4096 pixels a side (64 MB decoded), and no more pixels than that.
    static constexpr int kMaxSide = 4096;
    static constexpr std::int64_t kMaxPixels = std::int64_t{kMaxSide} * kMaxSide;
    // An image file (PNG and whatever SDL2_image reads); a PNG's pixels wait until they are drawn.
    // Raises TextureError naming the file when it cannot be read, is not a plain file (a pipe, a
    // device, a directory), or is larger than kMaxSide (a PNG is refused from its header).
    static std::shared_ptr<Texture> Load(const std::filesystem::path& file);
    // Takes ownership of the surface (converted to ARGB8888 when it is not already).
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
    // A texture of one flat colour (tests, placeholders).
    static std::shared_ptr<Texture> Solid(int width, int height, Color color, std::string name = "solid");

    explicit Texture(SDL_Surface* surface, std::string name);
    // A picture in a file whose size is known; its pixels are read when first needed.
    Texture(std::filesystem::path file, int width, int height, std::string name);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels, decoded if they are not in memory (nullptr, with one error in the log, when the
    // file cannot be decoded). A file's pixels go again once a renderer has them.
    SDL_Surface* surface() const;
    // Decodes the pixels of these pictures side by side on a few threads, the largest first (those
    // held by a renderer, made in memory or broken are left alone), handing each to `ready` on the
    // calling thread as soon as it is decoded, in the order they finish (so that it can go to the
    // renderer and its pixels be freed at once). A file's picture already decoded is handed over
    // first, as it is.
    static void DecodeTogether(std::span<const Texture* const> textures, const std::function<void(const Texture&)>& ready);

    // Frees the pixels of a file's picture that were decoded but not handed to a renderer (they
    // are decoded again when needed); pictures made in memory keep theirs.
    void ReleaseDecoded() const { ReleasePixels(); }

    // True once the pixels have been seen and every one of them is fully opaque.
    bool opaque() const { return opaque_; }
    // True while decoded pixels are held in memory.
    bool holdsPixels() const { return surface_ != nullptr; }

    // The SDL texture for the context's renderer; created on first use. The silhouette keeps the
    // alpha and turns every colour white.
    SDL_Texture* Acquire(DrawContext& ctx) const;
    SDL_Texture* AcquireSilhouette(DrawContext& ctx) const;

    // Renderers count their frames here. A file's picture of at least `minBytes` that no renderer
    // has drawn in the last `idleFrames` frames gives its renderers' copies back (the title once a
    // run has started): it is decoded again when it is next drawn.
    static void EndFrame();
    static void LetGoOfIdle(std::uint64_t idleFrames, std::size_t minBytes);
    // True while some renderer holds a copy of the picture.
    bool heldByRenderer() const;

private:
    struct PerDevice {
        std::uint64_t device = 0;
        SDL_Texture* texture = nullptr;
    };
    SDL_Texture* AcquireIn(DrawContext& ctx, PerDevice (&slots)[2], bool silhouette) const;

    // Frees the pixels of a file-backed picture (they can be decoded again).
    void ReleasePixels() const;
    // Gives back every renderer's copy (and silhouette) of the picture.
    void ReleaseRendererCopies() const;

    mutable SDL_Surface* surface_ = nullptr;
    std::filesystem::path file_; // empty for pictures made in memory
    mutable bool opaque_ = false;
    mutable bool failed_ = false; // the file could not be decoded (said once)
    std::string name_;
    int width_ = 0, height_ = 0;
    mutable PerDevice normal_[2];
    mutable PerDevice silhouette_[2];
    mutable std::uint64_t lastDrawn_ = 0; // the frame count when a renderer last drew it
    mutable bool listed_ = false; // among the file pictures renderers hold
};

// Releases an SDL texture that belongs to a device, if that device still exists.
void ReleaseDeviceTexture(std::uint64_t device, SDL_Texture* texture);

} // namespace platform
