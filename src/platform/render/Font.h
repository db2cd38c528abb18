#pragma once
// A font file (TrueType/OpenType through SDL2_ttf), usable at any pixel size: the file is opened
// once and set to the size asked for (a face of a large font costs hundreds of kilobytes, so one
// per size would add up). Metrics need no window. As an asset (kind "font") a font is named by
// its file under assets/fonts ("Mplus1-Black.otf").
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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

    // The font at a point size (clamped to kMinPixelSize..kMaxPixelSize), opened on first use. The
    // one face serves every size: what At returns is at that size until At is asked for another.
    TTF_Font* At(int pointSize) const;
    // Line distance in pixels at a point size.
    int LineSkip(int pointSize) const;
    // Line distance per point of size, measured at a large size: picks point sizes for a wanted line height.
    float LineSkipPerPoint() const;
    // The width in pixels of one line of UTF-8 text.
    int LineWidth(std::string_view line, int pointSize) const;

    // The font used when a text names none: the first font file in assets/fonts
    // (alphabetically). nullptr when there is none.
    static const Font* Default();

private:
    std::string name_;
    std::filesystem::path file_;
    mutable TTF_Font* face_ = nullptr;
    mutable int faceSize_ = 0;
    mutable float skipPerPoint_ = 0.f;
    mutable std::string scratch_;
};

// SDL2_ttf is started once, on first use, and left running for the life of the process.
void EnsureTextEngine();

} // namespace platform
