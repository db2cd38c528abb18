#pragma once
// A font file (TrueType/OpenType through SDL2_ttf), usable at any pixel size: the file is opened
// once and set to the size asked for (a face of a large font costs hundreds of kilobytes, so one
// per size would add up). Metrics need no window. As an asset (kind "font") a font is named by
// its file under assets/fonts ("Mplus1-Black.otf").
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reflect/Reflect.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Font {
    ZINTOR_REFLECT_PLAIN(Font)
public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 512;

    // Opens the file; raises FontError when it is missing or not a font. Glyphs are read from the
    // file as they are needed.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file);
    Font(std::string name, std::filesystem::path file);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    const std::string& name() const { return name_; }

    // The font at a point size (clamped to kMinPixelSize..kMaxPixelSize), opened on first use.
    // Each size texts are measured or drawn at has a face of its own, up to kMaxFaces (a face of
    // the game's font costs some hundreds of kilobytes); beyond that the face used longest ago is
    // set to the new size (what At returns is then at that size until At is asked for another). A
    // face keeps its glyphs and the shaper's advances, which a size switch throws away (and loading
    // a glyph again makes heap calls). Sizes asked only for line distances share one face.
    static constexpr std::size_t kMaxFaces = 4;
    TTF_Font* At(int pointSize) const { return Face(pointSize, true); }
    // Faces open now.
    std::size_t faceCount() const { return faces_.size(); }
    // Line distance in pixels at a point size.
    int LineSkip(int pointSize) const;
    // Line distance per point of size, measured at a large size: picks point sizes for a wanted line height.
    float LineSkipPerPoint() const;
    // The width in pixels of one line of UTF-8 text.
    int LineWidth(std::string_view line, int pointSize) const;
    // Widths and line distances are measured once per text and size and then remembered (the
    // latest kMeasuredTexts texts), so a text shown again costs neither the font's size switch nor
    // the text shaper's buffers, and makes no heap call.
    static constexpr std::size_t kMeasuredTexts = 256;
    // Texts measured through SDL_ttf so far (each text and size once, while it is remembered).
    long measureCount() const { return measureCount_; }

    // The font used when a text names none: the first font file in assets/fonts
    // (alphabetically). nullptr when there is none.
    static const Font* Default();

private:
    std::string name_;
    std::filesystem::path file_;
    struct OpenFace {
        TTF_Font* font = nullptr;
        int size = 0;
        std::uint64_t lastUse = 0;
        bool texts = false; // texts were measured or drawn at its size
    };
    // The face at the size; `texts`: for texts (else only for metrics).
    TTF_Font* Face(int pointSize, bool texts) const;
    mutable std::vector<OpenFace> faces_;
    mutable std::uint64_t uses_ = 0;
    mutable float skipPerPoint_ = 0.f;
    mutable std::string scratch_;
    struct Measured {
        std::uint64_t hash = 0;
        int pointSize = 0;
        int width = 0;
        std::string text;
    };
    mutable std::vector<Measured> measured_; // up to kMeasuredTexts, then overwritten oldest first
    mutable std::size_t nextMeasured_ = 0;
    mutable std::vector<std::pair<int, int>> lineSkips_; // (point size, line distance)
    mutable long measureCount_ = 0;
};

// SDL2_ttf is started once, on first use, and left running for the life of the process.
void EnsureTextEngine();

} // namespace platform
