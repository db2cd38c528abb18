#pragma once
// A test world with the rendering and interface types registered, the real assets folder, and
// helpers for sprites made in code and for reading an offscreen frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace render_test {

class RenderTest : public testing_support::EngineTest {
protected:
    // The frame the offscreen tests draw: 32 pixels per world unit.
    static constexpr int kWidth = 180, kHeight = 320;

    void SetUp() override {
        EngineTest::SetUp();
        platform::AssetDatabase::Get().SetRoot(platform::AssetDatabase::DefaultRoot());
        platform::RegisterRenderTypes();
        platform::RegisterUiTypes();
    }
    // Adds an offscreen renderer of w x h to the loop.
    platform::Renderer& AddOffscreen(int w = kWidth, int h = kHeight, platform::Color clear = platform::Color::Black()) {
        platform::RendererOptions o;
        o.mode = platform::RenderMode::Offscreen;
        o.width = w;
        o.height = h;
        o.clearColor = clear;
        auto r = std::make_unique<platform::Renderer>(o);
        renderer_ = r.get();
        engine().AddSubsystem(std::move(r));
        return *renderer_;
    }

    const platform::Sprite* Asset(const std::string& name) {
        return platform::AssetDatabase::Get().Get<platform::Sprite>("sprite", name);
    }
    const platform::Font* FontAsset(const std::string& name = "Mplus1-Black.otf") {
        return platform::AssetDatabase::Get().Get<platform::Font>("font", name);
    }

    // A one-colour sprite of `units` x `units` world units (32 pixels per unit).
    const platform::Sprite* Solid(platform::Color c, glm::vec2 units = {1.f, 1.f}) {
        auto tex = platform::Texture::Solid(static_cast<int>(units.x * 32), static_cast<int>(units.y * 32), c);
        sprites_.push_back(platform::Sprite::FromTexture("solid", tex, {0.5f, 0.5f}, 32.f));
        return sprites_.back().get();
    }
    // A square sprite of `size` pixels: an `edge` frame `border` pixels wide around an `inside`
    // colour, with that border for slicing.
    const platform::Sprite* Framed(int size, int border, platform::Color edge, platform::Color inside, float ppu) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        auto b = [](float v) { return static_cast<Uint8>(v * 255.f + 0.5f); };
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, b(edge.r), b(edge.g), b(edge.b), b(edge.a)));
        SDL_Rect in{border, border, size - 2 * border, size - 2 * border};
        SDL_FillRect(s, &in, SDL_MapRGBA(s->format, b(inside.r), b(inside.g), b(inside.b), b(inside.a)));
        auto tex = platform::Texture::FromSurface(s, "framed");
        const float f = static_cast<float>(border);
        sprites_.push_back(platform::Sprite::FromTexture("framed", tex, {0.5f, 0.5f}, ppu, {f, f, f, f}));
        return sprites_.back().get();
    }

    // The pixel of the last frame that shows a world point.
    platform::Color PixelAtWorld(glm::vec2 world) const {
        const glm::vec3 s = platform::Camera::Main().WorldToScreenPoint({world, 0.f});
        return renderer_->PixelAt(static_cast<int>(s.x), platform::Screen::Height() - 1 - static_cast<int>(s.y));
    }

    platform::SceneObject& Object(const std::string& name, glm::vec2 at = {0.f, 0.f}, platform::SceneObject* parent = nullptr) {
        auto& o = scene().CreateObject(name, parent);
        o.transform().SetLocalPosition({at, 0.f});
        return o;
    }

    platform::Renderer* renderer_ = nullptr;
    std::vector<std::shared_ptr<platform::Sprite>> sprites_;
};

// Colour equality to within `tolerance` per channel (8-bit rounding).
inline ::testing::AssertionResult SameColor(platform::Color a, platform::Color b, float tolerance = 2.5f / 255.f) {
    const float d[4] = {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    for (float x : d)
        if (x > tolerance || x < -tolerance)
            return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not (" << b.r
                                                 << ", " << b.g << ", " << b.b << ", " << b.a << ")";
    return ::testing::AssertionSuccess();
}

} // namespace render_test
