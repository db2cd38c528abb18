#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/EngineContext.h"
#include "platform/render/detail/SdlTextShaper.h"
#include "platform/scene/AssetDatabase.h"

namespace platform {
namespace {
// The engine run's default font (one of its assets), looked for once.
struct DefaultFont {
    // Not owned: ~Font clears it when the font it points to goes away.
    const Font* font = nullptr;
    bool searched = false;
};
DefaultFont& D() { return EngineContext::Current().Get<DefaultFont>(); }
} // namespace

void EnsureTextEngine() {
    KeepTextShaperBuffer();
    if (!TTF_WasInit() && TTF_Init() != 0) throw FontError(std::string("the text engine cannot start: ") + TTF_GetError());
}

void Font::DescribeType(TypeBuilder<Font>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    if (const std::string why = WhyNotReadable(file); !why.empty())
        throw FontError("the font '" + file.string() + "' cannot be read: " + why);
    auto font = std::make_shared<Font>(file.filename().string(), file);
    // Opening one size proves it is a font.
    if (!font->Face(32, false)) throw FontError("the file '" + file.string() + "' is not a font: " + TTF_GetError());
    return font;
}

Font::Font(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {
    scratch_.reserve(64);
}

Font::~Font() {
    if (auto* d = EngineContext::Current().Find<DefaultFont>(); d && d->font == this) {
        d->font = nullptr;
        d->searched = false;
    }
    if (TTF_WasInit())
        for (const OpenFace& f : faces_) TTF_CloseFont(f.font);
}

TTF_Font* Font::Face(int pointSize, bool texts) const {
    pointSize = std::clamp(pointSize, kMinPixelSize, kMaxPixelSize);
    ++uses_;
    OpenFace* oldest = nullptr;
    OpenFace* spare = nullptr; // a face no text has used: free to take another size
    for (OpenFace& f : faces_) {
        if (f.size == pointSize) {
            f.lastUse = uses_;
            if (texts && !f.texts) {
                f.texts = true;
                int w = 0, h = 0;
                TTF_SizeUTF8(f.font, "0123456789", &w, &h);
            }
            return f.font;
        }
        if (!f.texts && !spare) spare = &f;
        if (!oldest || f.lastUse < oldest->lastUse) oldest = &f;
    }
    // The digits' glyphs at a size loaded as texts first use it: numbers that change in play (a
    // score, a best) then find theirs already there.
    auto loadDigits = [texts](TTF_Font* face) {
        int w = 0, h = 0;
        if (texts) TTF_SizeUTF8(face, "0123456789", &w, &h);
    };
    auto resize = [&](OpenFace& f) -> TTF_Font* {
        if (TTF_SetFontSize(f.font, pointSize) != 0) return nullptr;
        f.size = pointSize;
        f.lastUse = uses_;
        f.texts = texts;
        loadDigits(f.font);
        return f.font;
    };
    if (spare) return resize(*spare);
    if (faces_.size() >= kMaxFaces && oldest) return resize(*oldest);
    EnsureTextEngine();
    // Read from the file as glyphs are needed, not held in memory whole (the game's font is
    // larger than all the rest of its data together); an open face keeps the file open.
    SDL_RWops* rw = SDL_RWFromFile(file_.string().c_str(), "rb");
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, pointSize) : nullptr;
    if (!face) {
        // The file cannot be opened again (gone, say): an open face serves the new size.
        return oldest ? resize(*oldest) : nullptr;
    }
    loadDigits(face);
    if (faces_.capacity() == 0) faces_.reserve(kMaxFaces);
    faces_.push_back({face, pointSize, uses_, texts});
    return face;
}

int Font::LineSkip(int pointSize) const {
    pointSize = std::clamp(pointSize, kMinPixelSize, kMaxPixelSize);
    for (const auto& [size, skip] : lineSkips_)
        if (size == pointSize) return skip;
    TTF_Font* f = Face(pointSize, false);
    if (!f) return 0;
    const int skip = TTF_FontLineSkip(f);
    lineSkips_.emplace_back(pointSize, skip);
    return skip;
}

float Font::LineSkipPerPoint() const {
    // Line skips are whole pixels, so a large size makes the rounding small: 290 pixels at 200
    // gives 1.45 per point. Measuring leaves the shared face at 200. A failed measurement yields
    // 0, which is not taken as cached, so it is repeated.
    if (skipPerPoint_ <= 0.f) skipPerPoint_ = static_cast<float>(LineSkip(200)) / 200.f;
    return skipPerPoint_;
}

int Font::LineWidth(std::string_view line, int pointSize) const {
    if (line.empty()) return 0;
    pointSize = std::clamp(pointSize, kMinPixelSize, kMaxPixelSize);
    // FNV-1a over the text: most looks end at the first comparison.
    std::uint64_t hash = 1469598103934665603ull ^ static_cast<std::uint64_t>(pointSize);
    for (const char ch : line) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    for (const Measured& m : measured_)
        if (m.hash == hash && m.pointSize == pointSize && m.text == line) return m.width;
    TTF_Font* f = At(pointSize);
    if (!f) return 0;
    scratch_.assign(line.data(), line.size());
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return 0;
    ++measureCount_;
    if (measured_.size() < kMeasuredTexts) {
        if (measured_.capacity() == 0) measured_.reserve(kMeasuredTexts);
        measured_.push_back({hash, pointSize, w, std::string(line)});
    } else {
        Measured& m = measured_[nextMeasured_];
        nextMeasured_ = (nextMeasured_ + 1) % kMeasuredTexts;
        m.hash = hash;
        m.pointSize = pointSize;
        m.width = w;
        m.text.assign(line.data(), line.size());
    }
    return w;
}

const Font* Font::Default() {
    if (D().font || D().searched) return D().font;
    // Set before the search, so that one that finds nothing or throws is not repeated on each
    // call.
    D().searched = true;
    try {
        AssetDatabase& db = AssetDatabase::Get();
        const std::filesystem::path dir = db.Resolve("fonts");
        std::vector<std::string> names;
        std::error_code ec;
        // With ec a missing directory gives an empty loop instead of an exception.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") names.push_back(e.path().filename().string());
        }
        // Directory order is unspecified; sorting makes the choice repeatable. It compares bytes,
        // so "Z.ttf" comes before "a.ttf".
        std::sort(names.begin(), names.end());
        if (!names.empty() && db.HasKind("font")) D().font = db.Get<Font>("font", names.front());
    } catch (const std::exception&) {
        D().font = nullptr;
    }
    return D().font;
}

} // namespace platform
