// Pictures from files: sized from their header at load, decoded only when a renderer draws them,
// their pixels freed once the renderer holds them; fully opaque ones are known as such, and a frame
// whose first picture is opaque and covers it is not filled with the clear colour first.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

class TextureTest : public render_test::RenderTest {
protected:
    std::filesystem::path Png(const std::string& name, int w, int h, Uint32 argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        const auto file = dir_.path() / name;
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        return file;
    }
    TempDir dir_{"zintor-texture"};
};

struct Device {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::uint64_t serial = RenderDevices::Add(renderer);
    DrawContext ctx{renderer, serial, 16, 16, Camera::Main()};
    ~Device() {
        RenderDevices::Remove(serial);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
};

TEST_F(TextureTest, AFileIsSizedAtLoadAndDecodedOnlyWhenDrawn) {
    auto t = Texture::Load(Png("wide.png", 12, 5, 0x80FF0000u));
    EXPECT_EQ(t->width(), 12);
    EXPECT_EQ(t->height(), 5);
    EXPECT_FALSE(t->holdsPixels()) << "nothing decoded before a renderer needs it";
    {
        Device d;
        EXPECT_NE(t->Acquire(d.ctx), nullptr);
        EXPECT_FALSE(t->holdsPixels()) << "the renderer holds the pixels now";
        EXPECT_NE(t->AcquireSilhouette(d.ctx), nullptr) << "the silhouette is made from the file again";
        EXPECT_FALSE(t->holdsPixels());
    }
    // Another renderer later (a screenshot at shutdown): decoded once more.
    Device again;
    EXPECT_NE(t->Acquire(again.ctx), nullptr);
    // Pixels asked for directly stay until a renderer takes them.
    ASSERT_NE(t->surface(), nullptr);
    EXPECT_EQ(t->surface()->w, 12);
    EXPECT_TRUE(t->holdsPixels());
}

// A large file picture out of sight for long enough is given back by its renderers and decoded
// again, in its own colours, when it shows; pictures drawn meanwhile, small ones and pictures made
// in memory (nothing to decode them from) are kept.
TEST_F(TextureTest, ALargePictureOutOfSightIsGivenBackAndComesBackWhenDrawn) {
    auto big = Texture::Load(Png("big.png", 16, 16, 0xFF2080C0u));
    auto shown = Texture::Load(Png("shown.png", 16, 16, 0xFF00FF00u));
    auto small = Texture::Load(Png("small.png", 2, 2, 0xFFFF0000u));
    auto made = Texture::Solid(16, 16, Color{1.f, 1.f, 1.f, 1.f});
    const std::size_t bigBytes = 16 * 16 * 4;
    Device d;
    for (const auto& t : {big, shown, small, made}) ASSERT_NE(t->Acquire(d.ctx), nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        Texture::EndFrame();
        ASSERT_NE(shown->Acquire(d.ctx), nullptr);
        Texture::LetGoOfIdle(3, bigBytes);
        EXPECT_EQ(big->heldByRenderer(), frame < 3) << "frame " << frame;
    }
    EXPECT_TRUE(shown->heldByRenderer()) << "drawn every frame";
    EXPECT_TRUE(small->heldByRenderer()) << "smaller than the limit";
    EXPECT_TRUE(made->heldByRenderer()) << "made in memory: there is no file to decode it from again";

    SDL_Texture* again = big->Acquire(d.ctx);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(big->heldByRenderer());
    EXPECT_FALSE(big->holdsPixels()) << "decoded again, handed over and let go";
    SDL_RenderCopy(d.renderer, again, nullptr, nullptr);
    SDL_RenderFlush(d.renderer);
    EXPECT_EQ(static_cast<const Uint32*>(d.target->pixels)[8 * 16 + 8], 0xFF2080C0u);
}

TEST_F(TextureTest, PicturesDecodedTogetherAreHandedOverOneByOneOnTheCallingThread) {
    std::vector<std::shared_ptr<Texture>> owned;
    std::vector<const Texture*> list;
    for (int i = 0; i < 7; ++i) {
        owned.push_back(Texture::Load(Png("p" + std::to_string(i) + ".png", 8 + i, 4, 0xFF112233u)));
        list.push_back(owned.back().get());
    }
    list.push_back(owned[2].get()); // named twice: handed over once
    Device d;
    ASSERT_NE(owned[0]->Acquire(d.ctx), nullptr); // already with the renderer: left alone
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<const Texture*> handed;
    Texture::DecodeTogether(list, [&](const Texture& t) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(t.holdsPixels()) << t.name();
        EXPECT_TRUE(t.opaque());
        EXPECT_NE(t.Acquire(d.ctx), nullptr);
        EXPECT_FALSE(t.holdsPixels());
        handed.push_back(&t);
    });
    std::sort(handed.begin(), handed.end());
    std::vector<const Texture*> expected;
    for (int i = 1; i < 7; ++i) expected.push_back(owned[i].get());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handed, expected);
}

TEST_F(TextureTest, APictureDrawnFullyTransparentIsNotDecodedUntilItShows) {
    // An opaque file says so only once its pixels have been seen: that tells whether it was decoded.
    auto t = Texture::Load(Png("fading.png", 8, 8, 0xFF204060u));
    const auto sprite = Sprite::FromTexture("fading", t);
    Device d;
    const glm::mat4 at(1.f);
    d.ctx.DrawSprite(*sprite, at, {-4.f, -4.f}, {4.f, 4.f}, false, glm::vec4(0.f), Color(1.f, 1.f, 1.f, 0.f), 1.f);
    EXPECT_FALSE(t->opaque()) << "a picture at alpha 0 (a panel before it fades in) is not decoded nor uploaded";
    d.ctx.DrawSprite(*sprite, at, {-4.f, -4.f}, {4.f, 4.f}, false, glm::vec4(0.f), Color(1.f, 1.f, 1.f, 0.01f), 0.f);
    EXPECT_TRUE(t->opaque()) << "the first faint frame decodes it";
}

// The PNG reader hands over its own byte order; whatever it is, a frame shows the file's colours.
TEST_F(TextureTest, AFileDrawsInItsOwnColours) {
    for (const Uint32 argb : {0xFF102030u, 0xFF302010u, 0xFFC08040u}) {
        auto t = Texture::Load(Png("colour.png", 4, 4, argb));
        const auto sprite = Sprite::FromTexture("colour", t);
        Device d;
        d.ctx.DrawSprite(*sprite, glm::mat4(1.f), {-100.f, -100.f}, {100.f, 100.f}, false, glm::vec4(0.f), Color::White(), 0.f);
        d.ctx.Finish();
        SDL_RenderFlush(d.renderer);
        const Uint32 got = static_cast<const Uint32*>(d.target->pixels)[8 * 16 + 8];
        EXPECT_EQ(got, argb) << std::hex << got << " for " << argb;
    }
}

TEST_F(TextureTest, OnlyPicturesWhoseEveryPixelIsOpaqueAreOpaque) {
    struct Case {
        const char* name;
        Uint32 argb;
        bool opaque;
    };
    for (const Case c :
         {Case{"solid.png", 0xFF336699u, true}, Case{"half.png", 0x80336699u, false}, Case{"clear.png", 0x00000000u, false}}) {
        auto t = Texture::Load(Png(c.name, 4, 4, c.argb));
        EXPECT_FALSE(t->opaque()) << c.name << ": not known before the pixels are seen";
        ASSERT_NE(t->surface(), nullptr);
        EXPECT_EQ(t->opaque(), c.opaque) << c.name;
    }
    // One translucent pixel is enough.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    static_cast<Uint32*>(s->pixels)[5] = 0xFEFFFFFFu;
    EXPECT_FALSE(Texture::FromSurface(s, "spot")->opaque());
    EXPECT_TRUE(Texture::Solid(2, 2, Color::White())->opaque());
}

TEST_F(TextureTest, UnreadableFilesFailAtLoadAndABrokenBodyDrawsNothing) {
    EXPECT_THROW(Texture::Load(dir_.path() / "gone.png"), TextureError);
    std::ofstream(dir_.path() / "words.png") << "not a picture at all";
    EXPECT_THROW(Texture::Load(dir_.path() / "words.png"), TextureError);
    // A sound header with nothing after it: sized at load, refused (once, in the log) when drawn.
    const auto good = Png("cut.png", 6, 6, 0xFF00FF00u);
    std::ifstream in(good, std::ios::binary);
    std::string head(33, '\0');
    in.read(head.data(), 33);
    std::ofstream(dir_.path() / "cut.png", std::ios::binary | std::ios::trunc) << head;
    auto t = Texture::Load(dir_.path() / "cut.png");
    EXPECT_EQ(t->width(), 6);
    testing_support::LogCapture log;
    Device d;
    EXPECT_EQ(t->Acquire(d.ctx), nullptr);
    EXPECT_EQ(t->Acquire(d.ctx), nullptr);
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be decoded"), std::string::npos) << errors[0];
}

} // namespace

namespace {

struct ClearCase {
    const char* name;
    Color color; // of the first picture
    glm::vec2 min, max; // its corners, world units (the target is 16 x 16 pixels, 10 units tall)
    bool filled; // the frame needed its clear fill
};
class FrameClear : public TextureTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(FrameClear, TheClearColourIsFilledOnlyWhereNoOpaquePictureCoversTheFrame) {
    const ClearCase& c = GetParam();
    auto opaque = Texture::Load(Png("opaque.png", 4, 4, 0xFF0000FFu));
    Device d;
    // Something left from an earlier frame.
    SDL_SetRenderDrawColor(d.renderer, 9, 9, 9, 255);
    SDL_RenderClear(d.renderer);
    d.ctx.ClearBeforeFirstDraw(Color(0, 1, 0, 1), false);
    SDL_Texture* tex = opaque->Acquire(d.ctx);
    ASSERT_TRUE(opaque->opaque());
    const BlendMode blend = c.color.a >= 1.f ? BlendMode::Opaque : BlendMode::Alpha;
    d.ctx.DrawQuad(tex, glm::mat4(1.f), c.min, c.max, {0, 0, 1, 1}, c.color, blend);
    d.ctx.Finish();
    SDL_RenderFlush(d.renderer);
    EXPECT_EQ(d.ctx.filledClear(), c.filled);
    // Whatever was skipped, no pixel of the earlier frame shows.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Uint32 p = static_cast<const Uint32*>(d.target->pixels)[y * d.target->pitch / 4 + x];
            ASSERT_NE(p & 0x00FFFFFFu, 0x00090909u) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameClear,
                         testing::Values(ClearCase{"OpaqueCover", Color::White(), {-6, -6}, {6, 6}, false},
                                         ClearCase{"ExactCover", Color::White(), {-5, -5}, {5, 5}, false},
                                         ClearCase{"TranslucentCover", Color(1, 1, 1, 0.5f), {-6, -6}, {6, 6}, true},
                                         ClearCase{"OpaquePart", Color::White(), {-2, -2}, {2, 2}, true},
                                         ClearCase{"NothingDrawn", Color(1, 1, 1, 0), {-6, -6}, {6, 6}, true}),
                         [](const testing::TestParamInfo<ClearCase>& i) { return std::string(i.param.name); });

} // namespace
