#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/EngineContext.h"
#include "platform/scene/AssetDatabase.h"

namespace platform {
namespace {
// The engine run's default font (one of its assets), looked for once.
struct DefaultFont {
    const Font* font = nullptr;
    bool searched = false;
};
DefaultFont& D() { return EngineContext::Current().Get<DefaultFont>(); }
} // namespace

void EnsureTextEngine() {
    if (!TTF_WasInit() && TTF_Init() != 0) throw FontError(std::string("the text engine cannot start: ") + TTF_GetError());
}

void Font::DescribeType(TypeBuilder<Font>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    if (const std::string why = WhyNotReadable(file); !why.empty())
        throw FontError("the font '" + file.string() + "' cannot be read: " + why);
    auto font = std::make_shared<Font>(file.filename().string(), file);
    // Opening one size proves it is a font.
    if (!font->At(32)) throw FontError("the file '" + file.string() + "' is not a font: " + TTF_GetError());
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
    if (TTF_WasInit() && face_) TTF_CloseFont(face_);
}

TTF_Font* Font::At(int pointSize) const {
    pointSize = std::clamp(pointSize, kMinPixelSize, kMaxPixelSize);
    if (face_) {
        if (pointSize != faceSize_) {
            if (TTF_SetFontSize(face_, pointSize) != 0) return nullptr;
            faceSize_ = pointSize;
        }
        return face_;
    }
    EnsureTextEngine();
    // Read from the file as glyphs are needed, not held in memory whole (the game's font is
    // larger than all the rest of its data together); the open face keeps the file open.
    SDL_RWops* rw = SDL_RWFromFile(file_.string().c_str(), "rb");
    face_ = rw ? TTF_OpenFontRW(rw, 1, pointSize) : nullptr;
    faceSize_ = face_ ? pointSize : 0;
    return face_;
}

int Font::LineSkip(int pointSize) const {
    TTF_Font* f = At(pointSize);
    return f ? TTF_FontLineSkip(f) : 0;
}

float Font::LineSkipPerPoint() const {
    if (skipPerPoint_ <= 0.f) skipPerPoint_ = static_cast<float>(LineSkip(200)) / 200.f;
    return skipPerPoint_;
}

int Font::LineWidth(std::string_view line, int pointSize) const {
    TTF_Font* f = At(pointSize);
    if (!f || line.empty()) return 0;
    scratch_.assign(line.data(), line.size());
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return 0;
    return w;
}

const Font* Font::Default() {
    if (D().font || D().searched) return D().font;
    D().searched = true;
    try {
        AssetDatabase& db = AssetDatabase::Get();
        const std::filesystem::path dir = db.Resolve("fonts");
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        if (!names.empty() && db.HasKind("font")) D().font = db.Get<Font>("font", names.front());
    } catch (const std::exception&) {
        D().font = nullptr;
    }
    return D().font;
}

} // namespace platform
