// The floors the game is measured against: bare SDL2 programs that open the game's 450x800 vsynced
// window the way the game does and draw a picture every frame, and nothing else.
//
//   floor plain [frames]            60 rotated copies of one small picture made in memory and one
//                                   label (a system font), nothing from the game's assets
//   floor sprites <assets> [frames] 60 rotated sprites from five of the game's sprite files (the
//                                   saw skins) and a label in the game's font, each sprite another
//                                   picture
//   floor replay <recording> [--offscreen PNG]
//                                   the game's own draws, recorded with `zintor --record-draws`:
//                                   every picture of the recording is uploaded first, then each
//                                   frame's clears and draw calls are sent as the game sent them;
//                                   --offscreen draws them into a software frame instead of the
//                                   window and writes its last frame
//   floor stats <recording>         what the recorded frames cost the rasteriser, per frame: pixels
//                                   filled and blended, draw calls, texture switches
//
// The window modes run `frames` frames (default 600; a replay plays its recording once) and print
// "first-present-ns <CLOCK_REALTIME ns>" to stderr on their first present. The recording's format is
// described in src/platform/render/DrawRecorder.h.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's size in each windowed mode. The plain and sprite floors also use it as their
// logical size, and RunSprites lays out its grid and label for it; a replay draws in the
// recording's own size instead.
constexpr int kWidth = 450, kHeight = 800;
const char* const kPlainFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// CLOCK_REALTIME counts from the Unix epoch, so the printed value can be set against a time taken
// in another process, which a steady clock does not promise.
long long RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Returns the exit code 1, so a caller can report and leave in one statement. The reason comes
// from SDL's last error, so call it before other SDL calls can replace that text.
int Fail(const char* what) {
    std::fprintf(stderr, "floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

// The game's window and renderer: a resizable 450x800 window, an accelerated vsynced renderer
// (software when there is none) letterboxed to the picture's logical size. Like the game, a
// renderer that does not wait for the display is paced to its refresh rate.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Seconds per frame when Present has to do the waiting; 0 leaves the pacing to the renderer's
    // vsync.
    double pacedPeriod = 0.0;
    // Deadline of the latest paced present. It is set in Open and means something only while
    // pacedPeriod is above 0.
    std::chrono::steady_clock::time_point next;
    bool first = true;

    // Stops at the first step that fails and returns false; whatever was created by then stays in
    // the members, and the destructor releases it.
    bool Open(int logicalW, int logicalH) {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // The software fallback does not ask for vsync, so it ends up paced by the clock below.
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return false;
        // Draw calls use logical coordinates from here on. SDL scales them to the real output,
        // which can have more pixels than 450x800 on a high-DPI display or after a resize.
        SDL_RenderSetLogicalSize(renderer, logicalW, logicalH);
        SDL_RendererInfo info{};
        // A software renderer is paced even if it reports vsync. If the query itself fails,
        // pacedPeriod stays 0 and Present does not sleep.
        if (SDL_GetRendererInfo(renderer, &info) == 0 &&
            ((info.flags & SDL_RENDERER_PRESENTVSYNC) == 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
            SDL_DisplayMode display{};
            const int index = SDL_GetWindowDisplayIndex(window);
            // SDL reports a refresh rate of 0 when it does not know it. Taking 60 then, as on a
            // failed query, also keeps the division below away from zero.
            const int hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0 && display.refresh_rate > 0
                ? display.refresh_rate
                : 60;
            pacedPeriod = 1.0 / hz;
            next = std::chrono::steady_clock::now();
        }
        return true;
    }
    // False once the window was closed.
    bool Poll() {
        // Drains the whole queue even after a quit event, so no events are left to pile up from
        // frame to frame.
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) open = false;
        return open;
    }
    void Present() {
        SDL_RenderPresent(renderer);
        // The time is taken after SDL_RenderPresent has returned, and only once per window.
        if (first) {
            std::fprintf(stderr, "first-present-ns %lld\n", RealtimeNs());
            first = false;
        }
        if (pacedPeriod > 0.0) {
            using Clock = std::chrono::steady_clock;
            // Turns the fraction of a second into whole clock ticks: at 60 Hz on a nanosecond
            // clock, 16,666,666 of them.
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacedPeriod));
            // The deadline moves on from the previous deadline, not from now, so a sleep that
            // overruns a little does not slow the average rate.
            next += period;
            const Clock::time_point now = Clock::now();
            // With a 16.7 ms period, a frame 10 ms late keeps its deadline: the sleep returns at
            // once and the next frame has less time. A frame 40 ms late restarts the schedule from
            // now; otherwise several frames would rush out unpaced to catch up.
            if (next < now - period) next = now;
            else std::this_thread::sleep_until(next);
        }
    }
    ~Window() {
        // The renderer goes before its window, and SDL itself last. Destroying the renderer also
        // frees its textures, so code that destroys textures itself must do so before the Window
        // goes out of scope.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// ---- plain and sprite floors ------------------------------------------------------------------

// A 64x64 disc with a soft rim and a notch, so its rotation shows: the plain floor's one picture.
SDL_Texture* MakeDisc(SDL_Renderer* renderer) {
    // The format has an alpha channel, so SDL sets the surface to blend, and the texture made from
    // it takes that over; the soft rim depends on it. The caller owns the returned texture, which
    // is null on failure.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < 64; ++y) {
        // The pitch is in bytes and may include padding, so the row's address is worked out in
        // bytes before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 64; ++x) {
            // Measured from the pixel's centre to the disc's centre at (32, 32), which makes the
            // disc symmetric: dx runs from -31.5 to 31.5.
            const float dx = x + 0.5f - 32.f, dy = y + 0.5f - 32.f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Opaque up to a distance of 30, clear from 31 on, and a linear fade between: d = 30.5
            // gives 0.5, stored as alpha 127.
            const float a = std::clamp(31.f - d, 0.f, 1.f);
            // Rows 28 to 35 of the right half, eight pixels high.
            const bool notch = dx > 0.f && std::fabs(dy) < 4.f;
            // The distance is at most about 44.5, in the corners, so the shade stays between about
            // 110 and 200 and fits a byte.
            const Uint8 shade = notch ? 90 : static_cast<Uint8>(200 - d * 2.f);
            row[x] = (static_cast<Uint32>(a * 255.f) << 24) | (shade << 16) | (shade << 8) | 230u;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return t;
}

// Needs TTF_Init done and at least one texture, because the index below is taken modulo their
// number. The textures stay the caller's. The picture depends on the frame number and not on time,
// so a given frame looks the same in each run.
int RunSprites(const std::vector<SDL_Texture*>& textures, const char* fontFile, long frames, Window& w) {
    TTF_Font* font = TTF_OpenFont(fontFile, 48);
    if (!font) {
        std::fprintf(stderr, "floor: %s\n", TTF_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "BEST 96", SDL_Color{255, 255, 255, 255});
    if (!text) return Fail("the label");
    SDL_Texture* label = SDL_CreateTextureFromSurface(w.renderer, text);
    // The label is centred across the logical width. Its size has to be read here, before the
    // surface is freed.
    const SDL_Rect labelRect{(kWidth - text->w) / 2, 60, text->w, text->h};
    SDL_FreeSurface(text);
    // The count is tested first, so a count of 0 draws nothing; closing the window ends the run
    // early.
    for (long f = 0; f < frames && w.Poll(); ++f) {
        SDL_SetRenderDrawColor(w.renderer, 40, 90, 160, 255);
        SDL_RenderClear(w.renderer);
        for (int i = 0; i < 60; ++i) {
            // With several textures, consecutive sprites use different ones, so each draw changes
            // texture; with one texture the sprites never do.
            SDL_Texture* t = textures[static_cast<std::size_t>(i) % textures.size()];
            // Six columns by ten rows. The last sprite, i = 59, is column 5 and row 9, at (380,
            // 705); with its size of 56 it ends at (436, 761), inside 450x800.
            const SDL_FRect r{static_cast<float>(30 + (i % 6) * 70), static_cast<float>(120 + (i / 6) * 65), 56.f, 56.f};
            // Three degrees a frame, a full turn in 120 frames, with each sprite 17 degrees ahead
            // of the one before. Frame 100, sprite 10 gives 300 + 170 = 470, drawn at 110. The
            // null centre turns it about its own middle.
            SDL_RenderCopyExF(w.renderer, t, nullptr, &r, std::fmod(f * 3.0 + i * 17.0, 360.0), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderCopy(w.renderer, label, nullptr, &labelRect);
        w.Present();
    }
    SDL_DestroyTexture(label);
    TTF_CloseFont(font);
    return 0;
}

// ---- recordings ---------------------------------------------------------------------------------

struct Command {
    char kind; // 'C' clear, 'G' geometry, 'P' present
    std::uint32_t texture; // picture id (0: flat colour)
    std::uint8_t blend; // SDL_BlendMode
    std::uint8_t r, g, b, a;
    // For a clear: true clears the whole target, false fills only the recorded picture's
    // rectangle.
    bool whole;
    // Ranges in the Recording's shared vertex and index arrays, set for geometry only. The index
    // values count from this command's first vertex, not from the start of the array.
    std::size_t vertex, vertexCount, index, indexCount;
};

// The pixels are 32-bit ARGB, row after row without padding; scale is passed on as an
// SDL_ScaleMode.
struct Picture {
    std::uint32_t id = 0;
    int width = 0, height = 0;
    std::uint8_t scale = 0;
    std::vector<std::uint32_t> pixels;
};

// Vertices and indices of all draws lie in two flat arrays. Commands refer to them by offset,
// because pointers would break when the vectors grow during loading.
struct Recording {
    int width = 0, height = 0;
    std::vector<Picture> pictures;
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int frames = 0;
};

// A cursor over the file's bytes. Take copies either all n bytes or none, and a failed call leaves
// the position where it was. Numbers are copied as they lie, so they must be in the machine's own
// byte order.
class Reader {
public:
    explicit Reader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool Take(void* out, std::size_t n) {
        // at_ never passes the size, so this subtraction cannot wrap, whereas at_ + n could
        // overflow for a huge n.
        if (bytes_.size() - at_ < n) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool Done() const { return at_ == bytes_.size(); }
    std::size_t at() const { return at_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Reads the whole file into memory, checks the header, then turns the records one by one into
// pictures and commands. The checks on geometry here are what let DrawFrame and Stats index
// without checking again.
bool Load(const char* file, Recording& rec) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) {
        std::fprintf(stderr, "floor: the recording '%s' cannot be read\n", file);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    Reader in(std::move(bytes));
    char magic[4];
    std::uint32_t version = 0, w = 0, h = 0;
    // The header is 16 bytes: four letters, then version, width and height. The && and || chain
    // stops at the first failure, so no value is tested before it has been read.
    if (!in.Take(magic, 4) || std::memcmp(magic, "ZDRW", 4) != 0 || !in.Take(&version, 4) || version != 1 || !in.Take(&w, 4) ||
        !in.Take(&h, 4) || w == 0 || h == 0 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "floor: '%s' is not a draw recording (version 1)\n", file);
        return false;
    }
    rec.width = static_cast<int>(w);
    rec.height = static_cast<int>(h);
    // Each pass reads one record: a tag byte, then the fields of that kind. Clears, geometry and
    // presents reach the push_back at the end; pictures and frame marks go on to the next record
    // before it.
    while (!in.Done()) {
        // Kept so that the message for a damaged record names the byte where it starts, not the
        // one where reading stopped.
        const std::size_t at = in.at();
        char tag = 0;
        in.Take(&tag, 1);
        bool ok = true;
        Command c{};
        c.kind = tag;
        switch (tag) {
        case 'T': {
            Picture p;
            std::uint32_t pw = 0, ph = 0;
            ok = in.Take(&p.id, 4) && in.Take(&pw, 4) && in.Take(&ph, 4) && in.Take(&p.scale, 1) && pw <= 16384 && ph <= 16384;
            if (ok) {
                p.width = static_cast<int>(pw);
                p.height = static_cast<int>(ph);
                p.pixels.resize(static_cast<std::size_t>(pw) * ph);
                ok = in.Take(p.pixels.data(), p.pixels.size() * 4);
            }
            if (ok) rec.pictures.push_back(std::move(p));
            continue;
        }
        case 'F': {
            // The number is read only to step over it.
            std::uint32_t n = 0;
            ok = in.Take(&n, 4);
            ++rec.frames;
            if (ok) continue;
            break;
        }
        case 'C':
            ok = in.Take(&c.r, 1) && in.Take(&c.g, 1) && in.Take(&c.b, 1) && in.Take(&c.a, 1) && in.Take(&c.whole, 1);
            break;
        case 'G': {
            std::uint32_t nv = 0, ni = 0;
            // The counts are checked before the arrays grow, so a wrong count cannot ask for more
            // than 1,048,576 new vertices or indices in one record.
            ok = in.Take(&c.texture, 4) && in.Take(&c.blend, 1) && in.Take(&nv, 4) && in.Take(&ni, 4) && nv <= (1u << 20) &&
                ni <= (1u << 20);
            if (!ok) break;
            // Both offsets are taken before the resize, so they point at the first new element.
            c.vertex = rec.vertices.size();
            c.vertexCount = nv;
            c.index = rec.indices.size();
            c.indexCount = ni;
            rec.vertices.resize(rec.vertices.size() + nv);
            rec.indices.resize(rec.indices.size() + ni);
            // Vertices are copied as raw SDL_Vertex bytes, so a recording fits only a build where
            // that struct has the same layout.
            ok = in.Take(rec.vertices.data() + c.vertex, nv * sizeof(SDL_Vertex)) &&
                in.Take(rec.indices.data() + c.index, ni * sizeof(int));
            // Each index must name one of this draw's own vertices: with nv = 4, indices 0 to 3
            // pass and 4 fails. The sign is tested first, since the cast would turn a negative
            // index into a large number.
            for (std::size_t i = 0; ok && i < ni; ++i)
                ok = rec.indices[c.index + i] >= 0 && static_cast<std::uint32_t>(rec.indices[c.index + i]) < nv;
            break;
        }
        case 'P': break;
        // Records carry no length, so an unknown tag cannot be skipped and ends the load.
        default: ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "floor: '%s' is damaged at byte %zu\n", file, at);
            return false;
        }
        rec.commands.push_back(c);
    }
    return true;
}

// The pictures, by id, as SDL textures of the renderer: made from ARGB surfaces as the game makes them.
std::vector<SDL_Texture*> Upload(const Recording& rec, SDL_Renderer* renderer) {
    // The id is used directly as the position: ids 3 and 7 give a table of eight entries, six of
    // them null. With no pictures the table still has its entry 0.
    std::uint32_t most = 0;
    for (const Picture& p : rec.pictures) most = std::max(most, p.id);
    std::vector<SDL_Texture*> byId(most + 1, nullptr);
    for (const Picture& p : rec.pictures) {
        // The surface borrows the pixels instead of copying them, so they must stay alive until
        // the texture is made. The const_cast is there because SDL takes a plain pointer; the
        // pixels are only read.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(p.pixels.data()), p.width, p.height, 32,
                                                            p.width * 4, SDL_PIXELFORMAT_ARGB8888);
        // A picture that fails leaves its entry null, and DrawFrame then leaves out the draws that
        // use it.
        if (!s) continue;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, static_cast<SDL_ScaleMode>(p.scale));
        byId[p.id] = t;
    }
    return byId;
}

// Sends one frame's commands from `from`; returns the index after its present (or the end).
std::size_t DrawFrame(const Recording& rec, const std::vector<SDL_Texture*>& byId, SDL_Renderer* renderer, std::size_t from) {
    std::size_t i = from;
    for (; i < rec.commands.size(); ++i) {
        const Command& c = rec.commands[i];
        // The present itself is left to the caller: Replay shows the frame in the window,
        // ReplayOffscreen flushes it into its surface.
        if (c.kind == 'P') return i + 1;
        if (c.kind == 'C') {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            // SDL_RenderClear covers the entire target, letterbox bars included, while the
            // rectangle below covers only the logical picture.
            if (c.whole) {
                SDL_RenderClear(renderer);
            } else {
                // Without this, a colour with alpha below 255 would mix with the old picture
                // instead of replacing it. The mode stays set on the renderer, which is why a
                // flat-coloured draw sets its own each time.
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                const SDL_Rect screen{0, 0, rec.width, rec.height};
                SDL_RenderFillRect(renderer, &screen);
            }
        } else if (c.kind == 'G') {
            SDL_Texture* t = c.texture < byId.size() ? byId[c.texture] : nullptr;
            // A draw whose picture is absent is left out; with a null texture SDL would paint its
            // triangles in flat colour.
            if (c.texture && !t) continue;
            // SDL_RenderGeometry takes the blend mode from the texture if there is one, otherwise
            // from the renderer. It is set for each draw because the same picture can be drawn
            // with different modes.
            if (t) SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(c.blend));
            else SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(c.blend));
            SDL_RenderGeometry(renderer, t, rec.vertices.data() + c.vertex, static_cast<int>(c.vertexCount),
                               rec.indices.data() + c.index, static_cast<int>(c.indexCount));
        }
    }
    return i;
}

// Plays one recorded frame per present, at the window's pace, until the commands run out or the
// window is closed. Commands after the last present mark still get a present of their own.
int Replay(const Recording& rec, Window& w) {
    const std::vector<SDL_Texture*> byId = Upload(rec, w.renderer);
    std::size_t at = 0;
    while (at < rec.commands.size() && w.Poll()) {
        at = DrawFrame(rec, byId, w.renderer, at);
        w.Present();
    }
    for (SDL_Texture* t : byId)
        if (t) SDL_DestroyTexture(t);
    return 0;
}

int ReplayOffscreen(const Recording& rec, const char* png) {
    // The software renderer draws straight into this surface's pixels, so no window is needed, and
    // the surface must outlive the renderer.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, rec.width, rec.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) return Fail("the offscreen frame");
    const std::vector<SDL_Texture*> byId = Upload(rec, renderer);
    for (std::size_t at = 0; at < rec.commands.size();) {
        at = DrawFrame(rec, byId, renderer, at);
        // SDL queues draw calls; the flush carries them out, so the pixels are in the surface
        // before it is saved.
        SDL_RenderFlush(renderer);
    }
    // Frames are drawn over one another in the same surface, so only the final state is written.
    // The result is kept so that everything is released even when saving fails.
    const int saved = IMG_SavePNG(frame, png);
    for (SDL_Texture* t : byId)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    if (saved != 0) return Fail(png);
    return 0;
}

// The area of a triangle inside [0, w] x [0, h], in pixels.
double ClippedArea(const SDL_FPoint (&tri)[3], float w, float h) {
    // Cutting a convex polygon along a line adds at most one corner, so a triangle has at most 3 +
    // 4 = 7 after four cuts, and nine places are enough.
    SDL_FPoint a[9], b[9];
    int n = 3;
    std::copy(tri, tri + 3, a);
    // Against each edge in turn: x >= 0, x <= w, y >= 0, y <= h.
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        auto inside = [&](const SDL_FPoint& p) {
            switch (edge) {
            case 0: return p.x >= 0.f;
            case 1: return p.x <= w;
            case 2: return p.y >= 0.f;
            default: return p.y <= h;
            }
        };
        // Called only when exactly one of p and q is inside, so they differ in the tested
        // coordinate and the divisor is not zero. For x <= 450, going from x = 400 to x = 500
        // gives t = 0.5.
        auto cross = [&](const SDL_FPoint& p, const SDL_FPoint& q) {
            const float t = edge == 0 ? (0.f - p.x) / (q.x - p.x)
                : edge == 1           ? (w - p.x) / (q.x - p.x)
                : edge == 2           ? (0.f - p.y) / (q.y - p.y)
                                      : (h - p.y) / (q.y - p.y);
            return SDL_FPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
        };
        int m = 0;
        // Walks the outline and keeps the corners that are inside, adding a point wherever a side
        // crosses the edge. The corners stay in order, which the area sum below needs.
        for (int i = 0; i < n; ++i) {
            const SDL_FPoint& p = a[i];
            const SDL_FPoint& q = a[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin) b[m++] = p;
            if (pin != qin) b[m++] = cross(p, q);
        }
        n = m;
        std::copy(b, b + m, a);
    }
    // The shoelace sum gives twice the signed area. For (0,0), (10,0), (0,10) it is 0 + 100 + 0,
    // so 50 pixels. The sign depends on the winding, hence fabs; a triangle wholly outside leaves
    // n = 0 and an area of 0.
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& p = a[i];
        const SDL_FPoint& q = a[(i + 1) % n];
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(area) * 0.5;
}

int Stats(const Recording& rec) {
    const double screen = static_cast<double>(rec.width) * rec.height;
    struct Frame {
        // Overlapping triangles are counted each time they are drawn, so filled can exceed the
        // screen's pixels. blended is the part of filled drawn with a blend mode other than none.
        double filled = 0, blended = 0;
        int calls = 0, switches = 0, triangles = 0;
    };
    std::vector<Frame> frames;
    Frame cur;
    // Wider than the 32-bit picture ids, so -1 for "no draw yet" cannot be mistaken for one.
    long long lastTexture = -1;
    for (const Command& c : rec.commands) {
        // A frame is counted only at its present; commands after the last one enter no figure.
        if (c.kind == 'P') {
            frames.push_back(cur);
            cur = Frame{};
            // The first draw of a frame therefore never counts as a switch.
            lastTexture = -1;
        } else if (c.kind == 'C') {
            ++cur.calls;
            // Both kinds of clear count as one full screen of filled pixels and none blended.
            cur.filled += screen;
        } else if (c.kind == 'G') {
            ++cur.calls;
            // Flat colour counts as a texture of its own, id 0: draws with 5, 0, 5 make two
            // switches.
            if (lastTexture >= 0 && lastTexture != c.texture) ++cur.switches;
            lastTexture = c.texture;
            double area = 0.0;
            // Written as t + 2 < count, because count - 2 would wrap for fewer than two indices.
            // Leftover indices are ignored: seven make two triangles, which agrees with the
            // division by 3 below.
            for (std::size_t t = 0; t + 2 < c.indexCount; t += 3) {
                SDL_FPoint tri[3];
                for (int k = 0; k < 3; ++k)
                    tri[k] = rec.vertices[c.vertex + static_cast<std::size_t>(rec.indices[c.index + t + k])].position;
                area += ClippedArea(tri, static_cast<float>(rec.width), static_cast<float>(rec.height));
            }
            cur.filled += area;
            if (c.blend != SDL_BLENDMODE_NONE) cur.blended += area;
            cur.triangles += static_cast<int>(c.indexCount / 3);
        }
    }
    // Leaves before the averages, which divide by the number of frames.
    if (frames.empty()) {
        std::fprintf(stderr, "floor: the recording holds no frame\n");
        return 1;
    }
    // Each maximum is taken on its own, so the values in most can come from different frames.
    Frame sum, most;
    for (const Frame& f : frames) {
        sum.filled += f.filled;
        sum.blended += f.blended;
        sum.calls += f.calls;
        sum.switches += f.switches;
        sum.triangles += f.triangles;
        most.filled = std::max(most.filled, f.filled);
        most.blended = std::max(most.blended, f.blended);
        most.calls = std::max(most.calls, f.calls);
        most.switches = std::max(most.switches, f.switches);
        most.triangles = std::max(most.triangles, f.triangles);
    }
    const double n = static_cast<double>(frames.size());
    // One "key value" pair a line: per frame on average, then the most in any frame.
    std::printf("frames %zu\nscreen-pixels %.0f\n", frames.size(), screen);
    std::printf("filled-mean %.0f\nblended-mean %.0f\ncalls-mean %.2f\nswitches-mean %.2f\ntriangles-mean %.2f\n", sum.filled / n,
                sum.blended / n, sum.calls / n, sum.switches / n, sum.triangles / n);
    std::printf("filled-max %.0f\nblended-max %.0f\ncalls-max %d\nswitches-max %d\ntriangles-max %d\n", most.filled, most.blended,
                most.calls, most.switches, most.triangles);
    return 0;
}

} // namespace

// A mode matches only with the right number of arguments; anything else falls through to the usage
// text and exit code 2, while a run that fails gives 1.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "stats" && argc == 3) {
        Recording rec;
        // Needs no window and no SDL start-up, only the recording.
        return Load(argv[2], rec) ? Stats(rec) : 1;
    }
    if (mode == "replay" && (argc == 3 || (argc == 5 && std::strcmp(argv[3], "--offscreen") == 0))) {
        Recording rec;
        if (!Load(argv[2], rec)) return 1;
        // Decided before a Window exists, so an offscreen replay opens none.
        if (argc == 5) return ReplayOffscreen(rec, argv[4]);
        Window w;
        // The logical size is the recording's, so recorded coordinates fit whatever size the
        // window has.
        if (!w.Open(rec.width, rec.height)) return Fail("the window");
        return Replay(rec, w);
    }
    if (mode == "plain" && argc <= 3) {
        // atol gives 0 for text that is not a number, and the run then draws no frame.
        const long frames = argc > 2 ? std::atol(argv[2]) : 600;
        Window w;
        if (!w.Open(kWidth, kHeight) || TTF_Init() != 0) return Fail("the window");
        SDL_Texture* disc = MakeDisc(w.renderer);
        if (!disc) return Fail("the picture");
        const int rc = RunSprites({disc}, kPlainFont, frames, w);
        // The texture goes while the renderer still exists; w is destroyed only on return.
        SDL_DestroyTexture(disc);
        TTF_Quit();
        return rc;
    }
    if (mode == "sprites" && (argc == 3 || argc == 4)) {
        const std::string assets = argv[2];
        const long frames = argc > 3 ? std::atol(argv[3]) : 600;
        Window w;
        if (!w.Open(kWidth, kHeight) || TTF_Init() != 0) return Fail("the window");
        std::vector<SDL_Texture*> textures;
        // A file that cannot be loaded is passed over and the run goes on with the rest, so fewer
        // pictures then take turns.
        for (const char* f : {"sprites/saw_golden.png", "sprites/saw_jagged.png", "sprites/saw_rainbow.png",
                              "sprites/saw_tribal.png", "sprites/saw_triangle.png"})
            if (SDL_Texture* t = IMG_LoadTexture(w.renderer, (assets + "/" + f).c_str())) textures.push_back(t);
        // RunSprites would otherwise divide by zero when picking a texture.
        if (textures.empty()) {
            std::fprintf(stderr, "floor: no sprite could be read under %s\n", assets.c_str());
            return 1;
        }
        // The temporary string behind c_str lives until the whole call has finished, so the font
        // path stays valid throughout the run.
        const int rc = RunSprites(textures, (assets + "/fonts/Mplus1-Black.otf").c_str(), frames, w);
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        TTF_Quit();
        return rc;
    }
    std::fprintf(stderr,
                 "usage: floor plain [frames] | floor sprites <assets dir> [frames] |\n"
                 "       floor replay <recording> [--offscreen PNG] | floor stats <recording>\n");
    return 2;
}
