#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/DrawContext.h"

namespace platform {

void Texture::DescribeType(TypeBuilder<Texture>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

void ReleaseDeviceTexture(std::uint64_t device, SDL_Texture* texture) {
    // A renderer destroys its textures with itself; only a live one still owns this.
    if (texture && RenderDevices::IsAlive(device)) SDL_DestroyTexture(texture);
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) throw TextureError("the image '" + file.string() + "' cannot be read: " + IMG_GetError());
    return FromSurface(s, file.filename().string());
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) throw TextureError("no surface for the texture '" + name + "'");
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!c) throw TextureError("the texture '" + name + "' cannot be converted: " + SDL_GetError());
        surface = c;
    }
    return std::make_shared<Texture>(surface, std::move(name));
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, Color color, std::string name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw TextureError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " texture");
    auto b = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f); };
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, b(color.r), b(color.g), b(color.b), b(color.a)));
    return std::make_shared<Texture>(s, std::move(name));
}

Texture::Texture(SDL_Surface* surface, std::string name) : surface_(surface), name_(std::move(name)) {
    width_ = surface_->w;
    height_ = surface_->h;
}

Texture::~Texture() {
    for (auto* slots : {normal_, silhouette_})
        for (int i = 0; i < 2; ++i) ReleaseDeviceTexture(slots[i].device, slots[i].texture);
    SDL_FreeSurface(surface_);
}

SDL_Texture* Texture::Acquire(DrawContext& ctx) const { return AcquireIn(ctx, normal_, false); }
SDL_Texture* Texture::AcquireSilhouette(DrawContext& ctx) const { return AcquireIn(ctx, silhouette_, true); }

SDL_Texture* Texture::AcquireIn(DrawContext& ctx, PerDevice (&slots)[2], bool silhouette) const {
    for (PerDevice& p : slots)
        if (p.device == ctx.device() && p.texture) return p.texture;
    // A free slot, or one whose device is gone (its texture went with it); else replace the older.
    PerDevice* slot = &slots[1];
    for (PerDevice& p : slots)
        if (!p.texture || !RenderDevices::IsAlive(p.device)) {
            slot = &p;
            break;
        }
    ReleaseDeviceTexture(slot->device, slot->texture);
    *slot = {};
    SDL_Surface* src = surface_;
    SDL_Surface* white = nullptr;
    if (silhouette) {
        white = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!white) return nullptr;
        SDL_LockSurface(white);
        for (int y = 0; y < white->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(white->pixels) + y * white->pitch);
            for (int x = 0; x < white->w; ++x) row[x] |= 0x00FFFFFFu;
        }
        SDL_UnlockSurface(white);
        src = white;
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ctx.sdl(), src);
    if (white) SDL_FreeSurface(white);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    slot->device = ctx.device();
    slot->texture = tex;
    return tex;
}

} // namespace platform
