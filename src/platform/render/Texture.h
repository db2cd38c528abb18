#pragma once
// A picture in memory (an SDL surface in 32-bit ARGB), loaded with SDL2_image. It needs no window:
// sprites know their sizes from it in headless runs. Each SDL renderer that draws it gets its own
// SDL texture on first use, plus a white silhouette for flashes.
#include <cstdint>
#include <filesystem>
#include <memory>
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
    // Loads an image file (PNG and whatever SDL2_image reads). Raises TextureError naming the file.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& file);
    // Takes ownership of the surface (converted to ARGB8888 when it is not already).
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
    // A texture of one flat colour (tests, placeholders).
    static std::shared_ptr<Texture> Solid(int width, int height, Color color, std::string name = "solid");

    explicit Texture(SDL_Surface* surface, std::string name);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Surface* surface() const { return surface_; }

    // The SDL texture for the context's renderer; created on first use. The silhouette keeps the
    // alpha and turns every colour white.
    SDL_Texture* Acquire(DrawContext& ctx) const;
    SDL_Texture* AcquireSilhouette(DrawContext& ctx) const;

private:
    struct PerDevice {
        std::uint64_t device = 0;
        SDL_Texture* texture = nullptr;
    };
    SDL_Texture* AcquireIn(DrawContext& ctx, PerDevice (&slots)[2], bool silhouette) const;

    SDL_Surface* surface_ = nullptr;
    std::string name_;
    int width_ = 0, height_ = 0;
    mutable PerDevice normal_[2];
    mutable PerDevice silhouette_[2];
};

// Releases an SDL texture that belongs to a device, if that device still exists.
void ReleaseDeviceTexture(std::uint64_t device, SDL_Texture* texture);

} // namespace platform
