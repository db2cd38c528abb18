#include "platform/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Log.h"
#include "platform/render/DrawContext.h"

namespace platform {
namespace {
// A PNG's width and height from its signature and IHDR chunk; false when the file is no PNG.
bool PngSize(const std::filesystem::path& file, int& width, int& height, bool& readable) {
    std::ifstream in(file, std::ios::binary);
    readable = static_cast<bool>(in);
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return false;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != kSignature[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    auto be = [&](int at) {
        return (static_cast<std::uint32_t>(h[at]) << 24) | (static_cast<std::uint32_t>(h[at + 1]) << 16) |
            (static_cast<std::uint32_t>(h[at + 2]) << 8) | static_cast<std::uint32_t>(h[at + 3]);
    };
    const std::uint32_t w = be(16), ht = be(20);
    if (w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(ht);
    return true;
}

// Decoded into 32 bits a pixel with the alpha in the top byte: ARGB8888, or ABGR8888 as the PNG
// reader gives it (the renderers take either as it is; converting would hold a second copy of a
// large picture for a moment); nullptr when it cannot be.
SDL_Surface* Decode(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_ABGR8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

constexpr unsigned kDecodeThreads = 4;
bool g_decodingTogether = false; // inside Texture::DecodeTogether (on the drawing thread)

bool AllOpaque(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFFu) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}
} // namespace

void Texture::DescribeType(TypeBuilder<Texture>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

void ReleaseDeviceTexture(std::uint64_t device, SDL_Texture* texture) {
    // A renderer destroys its textures with itself; only a live one still owns this.
    if (texture && RenderDevices::IsAlive(device)) SDL_DestroyTexture(texture);
}

// A picture whose file holds only its PNG header (signature and IHDR, which give its size) and an
// empty "laTe" chunk is one whose pixels are still on their way (the browser page fetches such
// pictures behind its main menu and writes each over its header): it draws nothing until then,
// without counting as broken. A file cut short otherwise is broken.
static bool StillArriving(const std::filesystem::path& file) {
    constexpr std::size_t kHeader = 8 + 25, kMark = 12;
    std::ifstream in(file, std::ios::binary);
    char bytes[kHeader + kMark + 1] = {};
    in.read(bytes, sizeof bytes);
    return in.gcount() == static_cast<std::streamsize>(kHeader + kMark) && std::memcmp(bytes + kHeader, "\0\0\0\0laTe", 8) == 0;
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& file) {
    if (const std::string why = WhyNotReadable(file); !why.empty())
        throw TextureError("the image '" + file.string() + "' cannot be read: " + why);
    int w = 0, h = 0;
    bool readable = false;
    if (PngSize(file, w, h, readable)) {
        // Refused from its header, before a byte of it is decoded.
        if (w > kMaxSide || h > kMaxSide || static_cast<std::int64_t>(w) * h > kMaxPixels)
            throw TextureError("the image '" + file.string() + "' is " + std::to_string(w) + "x" + std::to_string(h) +
                               " pixels; a picture is at most " + std::to_string(kMaxSide) + " pixels a side");
        return std::make_shared<Texture>(file, w, h, file.filename().string());
    }
    if (!readable) throw TextureError("the image '" + file.string() + "' cannot be read: it cannot be opened");
    // Not a PNG: its size comes from decoding it once.
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) throw TextureError("the image '" + file.string() + "' cannot be read: " + IMG_GetError());
    if (s->w > kMaxSide || s->h > kMaxSide) {
        const std::string size = std::to_string(s->w) + "x" + std::to_string(s->h);
        SDL_FreeSurface(s);
        throw TextureError("the image '" + file.string() + "' is " + size + " pixels; a picture is at most " +
                           std::to_string(kMaxSide) + " pixels a side");
    }
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    return std::make_shared<Texture>(file, w, h, file.filename().string());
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
    opaque_ = AllOpaque(surface_);
}

Texture::Texture(std::filesystem::path file, int width, int height, std::string name)
    : file_(std::move(file)), name_(std::move(name)), width_(width), height_(height) {}

void Texture::DecodeTogether(std::span<const Texture* const> textures, const std::function<void(const Texture&)>& ready) {
    std::vector<const Texture*> todo, decoded;
    for (const Texture* t : textures) {
        if (!t || t->file_.empty() || t->failed_ || t->normal_[0].texture || t->normal_[1].texture) continue;
        (t->surface_ ? decoded : todo).push_back(t);
    }
    for (auto* list : {&todo, &decoded}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    if (todo.empty() && decoded.empty()) return;
    g_decodingTogether = true;
    // Those decoded before (ahead of the frame, while the renderer opened) go first, as they are.
    for (const Texture* t : decoded) ready(*t);
    if (todo.empty()) {
        g_decodingTogether = false;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        return;
    }
    // The largest first, so that the threads finish together rather than one last big picture
    // holding up the rest.
    std::stable_sort(todo.begin(), todo.end(), [](const Texture* a, const Texture* b) {
        return static_cast<long long>(a->width_) * a->height_ > static_cast<long long>(b->width_) * b->height_;
    });
    IMG_Init(IMG_INIT_PNG); // the decoder's library is loaded here, not by the threads at once
    std::atomic<std::size_t> next{0};
    std::vector<std::size_t> finished; // in the order the threads finish them
    finished.reserve(todo.size());
    std::mutex m;
    std::condition_variable cv;
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < todo.size();) {
            (void)todo[i]->surface();
            {
                std::lock_guard lock(m);
                finished.push_back(i);
            }
            cv.notify_one();
        }
    };
    const std::size_t n =
        std::min<std::size_t>(todo.size(), std::max(1u, std::min(kDecodeThreads, std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    threads.reserve(n);
    try {
        for (std::size_t i = 0; i < n; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No threads to be had (a build without them): whatever none has taken is decoded here.
        if (threads.empty()) work();
    }
    // Each goes to `ready` as soon as it is decoded: the small ones are uploaded while the large
    // ones are still being decoded.
    for (std::size_t handed = 0; handed < todo.size(); ++handed) {
        std::size_t i;
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return finished.size() > handed; });
            i = finished[handed];
        }
        ready(*todo[i]);
    }
    for (std::thread& t : threads) t.join();
    g_decodingTogether = false;
#if defined(__GLIBC__)
    // The decoders' scratch memory went back to the threads' heaps: hand it back to the system.
    malloc_trim(0);
#endif
}

SDL_Surface* Texture::surface() const {
    if (surface_ || file_.empty() || failed_) return surface_;
    SDL_Surface* s = Decode(file_);
    if (!s && StillArriving(file_)) return nullptr; // drawn once the rest of the file is there
    if (!s || s->w != width_ || s->h != height_) {
        failed_ = true;
        if (s) SDL_FreeSurface(s);
        Log::Logger().error("The image '{}' cannot be decoded: {}", file_.string(), s ? "its size changed" : IMG_GetError());
        return nullptr;
    }
    surface_ = s;
    opaque_ = AllOpaque(s);
    return surface_;
}

void Texture::ReleasePixels() const {
    if (file_.empty() || !surface_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
#if defined(__GLIBC__)
    // A decoded picture's memory goes back to the system at once (a batch does this once at its end).
    if (!g_decodingTogether) malloc_trim(0);
#endif
}

namespace {
std::uint64_t g_drawFrame = 1;
// The file pictures some renderer holds a copy of, for LetGoOfIdle.
std::vector<const Texture*>& HeldFilePictures() {
    static std::vector<const Texture*> held;
    return held;
}
void Unlist(const Texture* t) {
    auto& held = HeldFilePictures();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i] == t) {
            held[i] = held.back();
            held.pop_back();
            return;
        }
}
} // namespace

void Texture::EndFrame() { ++g_drawFrame; }

void Texture::LetGoOfIdle(std::uint64_t idleFrames, std::size_t minBytes) {
    auto& held = HeldFilePictures();
    for (std::size_t i = 0; i < held.size();) {
        const Texture* t = held[i];
        const std::size_t bytes = static_cast<std::size_t>(t->width_) * static_cast<std::size_t>(t->height_) * 4;
        if (bytes < minBytes || g_drawFrame - t->lastDrawn_ <= idleFrames) {
            ++i;
            continue;
        }
        t->ReleaseRendererCopies();
        t->listed_ = false;
        held[i] = held.back();
        held.pop_back();
    }
}

void Texture::ReleaseRendererCopies() const {
    for (auto* slots : {normal_, silhouette_})
        for (int k = 0; k < 2; ++k) {
            ReleaseDeviceTexture(slots[k].device, slots[k].texture);
            slots[k] = {};
        }
}

bool Texture::heldByRenderer() const {
    for (const auto* slots : {normal_, silhouette_})
        for (int k = 0; k < 2; ++k)
            if (slots[k].texture && RenderDevices::IsAlive(slots[k].device)) return true;
    return false;
}

Texture::~Texture() {
    if (listed_) Unlist(this);
    ReleaseRendererCopies();
    SDL_FreeSurface(surface_);
}

SDL_Texture* Texture::Acquire(DrawContext& ctx) const { return AcquireIn(ctx, normal_, false); }
SDL_Texture* Texture::AcquireSilhouette(DrawContext& ctx) const { return AcquireIn(ctx, silhouette_, true); }

SDL_Texture* Texture::AcquireIn(DrawContext& ctx, PerDevice (&slots)[2], bool silhouette) const {
    lastDrawn_ = g_drawFrame;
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
    SDL_Surface* src = surface();
    if (!src) return nullptr;
    // The silhouette is drawn from a whitened copy. SDL's software renderer (offscreen frames,
    // screenshots) draws from ARGB pictures: handed anything else it would blend a little
    // differently, so it gets an ARGB copy.
    bool copy = silhouette;
    if (!copy && src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_RendererInfo info{};
        copy = SDL_GetRendererInfo(ctx.sdl(), &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_Surface* argb = nullptr;
    if (copy) {
        argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) return nullptr;
        if (silhouette) {
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x) row[x] |= 0x00FFFFFFu;
            }
            SDL_UnlockSurface(argb);
        }
        src = argb;
    }
    SDL_Texture* tex = ctx.MakeTexture(src);
    if (argb) SDL_FreeSurface(argb);
    // The renderer holds the pixels now; a file's are read again if another one needs them.
    ReleasePixels();
    if (!tex) return nullptr;
    slot->device = ctx.device();
    slot->texture = tex;
    if (!file_.empty() && !listed_) {
        auto& held = HeldFilePictures();
        if (held.capacity() == 0) held.reserve(256);
        held.push_back(this);
        listed_ = true;
    }
    return tex;
}

} // namespace platform
