#pragma once
// Writes what a renderer sends to SDL, frame by frame, so that a bare SDL program can draw the same
// picture again (bench/floor replays it) and the cost of the picture can be told from the cost of
// the engine around it. `zintor --record-draws FILE` records every frame of a run.
//
// The file, little-endian throughout:
//   header   "ZDRW" u32 version (1) u32 width u32 height      the picture's size in logical pixels
//   records, each a tag byte and its fields:
//   'T' a picture uploaded: u32 id (1, 2, ... never reused), u32 width, u32 height, u8 scale mode
//       (SDL_ScaleMode), then width*height ARGB8888 pixels (u32 each, rows top to bottom). A
//       picture is written before the first draw of it.
//   'F' a frame starts: u32 frame number (0, 1, ...)
//   'C' a clear: u8 r, g, b, a, u8 whole (1: SDL_RenderClear of the whole output, the bars of a
//       letterboxed picture; 0: SDL_RenderFillRect of the picture, unblended)
//   'G' a draw call (SDL_RenderGeometry): u32 picture id (0: flat colour), u8 blend (SDL_BlendMode),
//       u32 vertex count, u32 index count, the vertices (f32 x, f32 y in target pixels; u8 r, g, b, a,
//       the colour and alpha; f32 u, f32 v in 0..1 of the picture) and the indices (i32, three per
//       triangle). A sprite is two triangles: its four corners carry its target rectangle, angle and
//       flip, its texture coordinates its source rectangle; a sliced sprite is nine such cells.
//   'P' the frame is presented
// A recording that could not be written in full makes the run's exit status 1.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

struct DrawVertex;

class DrawRecorder {
public:
    static constexpr std::uint32_t kVersion = 1;

    // Opens (truncates) the file; ok() says whether it could be.
    DrawRecorder(const std::filesystem::path& file, int width, int height);
    ~DrawRecorder();
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // True while everything has been written (false once a write failed or the file could not open).
    bool ok() const { return file_ != nullptr && !failed_; }
    const std::filesystem::path& path() const { return path_; }
    // Flushes and closes the file; false when some of it could not be written.
    bool Close();

    // A picture made for a renderer from `pixels`: written once, and named by an id kept on the
    // SDL texture itself (its user data), so a later draw of it needs no look-up.
    void Uploaded(SDL_Texture* texture, SDL_Surface* pixels);
    void BeginFrame();
    void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, bool whole);
    void Geometry(SDL_Texture* texture, int blendMode, const DrawVertex* vertices, int vertexCount, const int* indices,
                  int indexCount);
    void Present();

private:
    void Put(const void* data, std::size_t bytes);
    void PutU32(std::uint32_t v) { Put(&v, sizeof v); }
    void PutU8(std::uint8_t v) { Put(&v, sizeof v); }

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::uint32_t nextId_ = 1;
    std::uint32_t frame_ = 0;
};

} // namespace platform
