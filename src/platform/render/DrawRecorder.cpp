/*
 * Turns clears, draw calls, new pictures and frame marks into tagged binary records appended to
 * one file. The public methods send their bytes through Put, which stops writing after the first
 * failure, so callers check ok() or Close() at the end. Uploaded must see a texture before
 * Geometry draws it, because it stores on the texture the id that Geometry reads back.
 */
#include "platform/render/DrawRecorder.h"

#include <SDL.h>

#include <bit>
#include <cstdint>

#include "platform/render/DrawContext.h"

namespace platform {

static_assert(std::endian::native == std::endian::little, "recordings are written in the machine's byte order");
// Two floats, four colour bytes and two floats: 8 + 4 + 8 with no padding, so Geometry can write
// vertex arrays straight from memory.
static_assert(sizeof(DrawVertex) == 20, "a recorded vertex is 20 bytes");

DrawRecorder::DrawRecorder(const std::filesystem::path& file, int width, int height) : path_(file) {
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) return;
    Put("ZDRW", 4);
    PutU32(kVersion);
    PutU32(static_cast<std::uint32_t>(width));
    PutU32(static_cast<std::uint32_t>(height));
}

DrawRecorder::~DrawRecorder() { Close(); }

bool DrawRecorder::Close() {
    if (!file_) return !failed_;
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void DrawRecorder::Put(const void* data, std::size_t bytes) {
    if (!file_ || failed_) return;
    if (std::fwrite(data, 1, bytes, file_) != bytes) failed_ = true;
}

void DrawRecorder::Uploaded(SDL_Texture* texture, SDL_Surface* pixels) {
    if (!texture || !pixels) return;
    SDL_Surface* argb = pixels->format->format == SDL_PIXELFORMAT_ARGB8888
        ? pixels
        : SDL_ConvertSurfaceFormat(pixels, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        failed_ = true;
        return;
    }
    const std::uint32_t id = nextId_++;
    // The pointer holds the id's number itself and must never be dereferenced.
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scale);
    PutU8('T');
    PutU32(id);
    PutU32(static_cast<std::uint32_t>(argb->w));
    PutU32(static_cast<std::uint32_t>(argb->h));
    PutU8(static_cast<std::uint8_t>(scale));
    SDL_LockSurface(argb);
    // Written row by row because the pitch may exceed width * 4, and padding must stay out of the
    // file.
    for (int y = 0; y < argb->h; ++y)
        Put(static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
            static_cast<std::size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    if (argb != pixels) SDL_FreeSurface(argb);
}

void DrawRecorder::BeginFrame() {
    PutU8('F');
    PutU32(frame_++);
}

void DrawRecorder::Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, bool whole) {
    const std::uint8_t rec[6] = {'C', r, g, b, a, static_cast<std::uint8_t>(whole ? 1 : 0)};
    Put(rec, sizeof rec);
}

void DrawRecorder::Geometry(SDL_Texture* texture, int blendMode, const DrawVertex* vertices, int vertexCount, const int* indices,
                            int indexCount) {
    const auto id = texture ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture))) : 0u;
    PutU8('G');
    PutU32(id);
    PutU8(static_cast<std::uint8_t>(blendMode));
    PutU32(static_cast<std::uint32_t>(vertexCount));
    PutU32(static_cast<std::uint32_t>(indexCount));
    // A quad of 4 vertices and 6 indices adds 80 + 24 bytes to the 14 already written.
    Put(vertices, sizeof(DrawVertex) * static_cast<std::size_t>(vertexCount));
    Put(indices, sizeof(int) * static_cast<std::size_t>(indexCount));
}

void DrawRecorder::Present() { PutU8('P'); }

} // namespace platform
