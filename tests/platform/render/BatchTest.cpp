// Draws of one texture and blend mode that follow each other go to SDL as one call: the painter's
// order stays, another texture or blend mode starts a new call, and the picture is the same to the
// byte as drawing every sprite by itself.
#include "RenderFixture.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/DrawContext.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextBlock.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

using namespace platform;
using render_test::RenderTest;
using render_test::SameColor;

namespace {

// A 64 x 64 software target drawn through a context of its own (the camera shows 10 units: 6.4
// pixels a unit).
struct Target {
    // The members are initialised in the order they are declared, and each needs those before it:
    // the renderer draws into the surface, the serial comes from registering the renderer, and the
    // context takes the renderer, the serial and the address of the batch. Keep this order when
    // adding members.
    static constexpr int kSize = 64;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::uint64_t serial = RenderDevices::Add(renderer);
    DrawBatch batch;
    DrawContext ctx;
    explicit Target(bool batching = true) : batch(batching), ctx(renderer, serial, kSize, kSize, Camera::Main(), &batch) {}
    // Torn down in reverse: the serial is taken out of the registry while the renderer still
    // exists, and the surface goes last because the renderer draws into it.
    ~Target() {
        RenderDevices::Remove(serial);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Lit pixels (any colour) in columns [x0, x1).
    int LitIn(int x0, int x1) const {
        int n = 0;
        // The pitch is in bytes and a pixel takes four, so y * pitch / 4 is the index of the row's
        // first pixel. The mask drops the alpha byte, so opaque black counts as unlit.
        for (int y = 0; y < kSize; ++y)
            for (int x = x0; x < x1; ++x)
                n += (static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0x00FFFFFFu) != 0;
        return n;
    }
};

struct Step {
    char texture; // 'A' or 'B'; '-' flat colour; 'X' texture A with coordinates outside it
    BlendMode blend = BlendMode::Alpha;
};
struct CallCase {
    const char* name;
    std::vector<Step> steps;
    int calls; // SDL calls for the frame
    bool batching = true;
};
// Makes googletest show the case's name when a test fails, not the bytes of the struct.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }
class BatchCalls : public RenderTest, public testing::WithParamInterface<CallCase> {};

TEST_P(BatchCalls, ANewCallStartsOnlyWhereTheTextureOrBlendModeChanges) {
    const CallCase& c = GetParam();
    auto a = Texture::Solid(4, 4, Color::White(), "a");
    auto b = Texture::Solid(4, 4, Color(0, 1, 0), "b");
    Target t(c.batching);
    // Both textures are acquired for this target's context before the first draw, so the loop only
    // chooses between the two pointers.
    SDL_Texture* ta = a->Acquire(t.ctx);
    SDL_Texture* tb = b->Acquire(t.ctx);
    // The quads are 1 wide and 1.5 apart. Four of them reach from -4 to 1.5, inside the visible
    // [-5, 5], so none is dropped for being off the target and the count depends on texture and
    // blend mode alone.
    float x = -4.f;
    for (const Step& s : c.steps) {
        const glm::vec4 uv = s.texture == 'X' ? glm::vec4(0, 0, 1.5f, 1) : glm::vec4(0, 0, 1, 1);
        // 'X' falls through to texture A and differs from 'A' only in its coordinates, so nothing
        // but these can be the reason it is left out.
        SDL_Texture* tex = s.texture == 'B' ? tb : s.texture == '-' ? nullptr : ta;
        t.ctx.DrawQuad(tex, glm::mat4(1.f), {x, -1.f}, {x + 1.f, 1.f}, uv, Color::White(), s.blend);
        x += 1.5f;
    }
    // Quads still waiting in the batch are sent here. Read before this, the count would miss the
    // last run of draws.
    t.ctx.Finish();
    EXPECT_EQ(t.ctx.drawCalls(), c.calls);
}

constexpr BlendMode kAlpha = BlendMode::Alpha, kOpaque = BlendMode::Opaque, kAdd = BlendMode::Additive;
// In A, B, A the two A draws may not be joined, since that would move one of them past B: three
// calls. Alpha, opaque, additive, additive changes twice, so it also makes three. A quad that is
// left out does not split the run around it: A, X, A stays one call. The last function turns the
// names into test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BatchCalls,
                         testing::Values(CallCase{"OneTexture", {{'A'}, {'A'}, {'A'}, {'A'}}, 1},
                                         CallCase{"AnotherTextureBetween", {{'A'}, {'B'}, {'A'}}, 3},
                                         CallCase{"AnotherTextureAfter", {{'A'}, {'A'}, {'B'}, {'B'}}, 2},
                                         CallCase{"BlendModeChanges", {{'A', kAlpha}, {'A', kOpaque}, {'A', kAdd}, {'A', kAdd}}, 3},
                                         CallCase{"FlatColour", {{'-'}, {'-'}}, 1},
                                         CallCase{"FlatColourBlendedOtherwiseGoesAlone", {{'-', kAdd}, {'-', kAdd}}, 2},
                                         CallCase{"FlatColourBetween", {{'A'}, {'-'}, {'A'}}, 3},
                                         CallCase{"OutsideTheTextureIsLeftOut", {{'A'}, {'X'}, {'A'}}, 1},
                                         CallCase{"NotBatching", {{'A'}, {'A'}, {'A'}}, 3, false}),
                         [](const testing::TestParamInfo<CallCase>& i) { return std::string(i.param.name); });

class BatchTest : public RenderTest {};

TEST_F(BatchTest, MoreThanTheRoomHoldsGoesInSeveralCallsAndNothingIsLost) {
    auto a = Texture::Solid(4, 4, Color::White(), "a");
    Target t;
    SDL_Texture* ta = a->Acquire(t.ctx);
    // A quad has four vertices, so this is one quad more than a single call can hold.
    const int quads = DrawBatch::kMaxVertices / 4 + 1;
    // Every quad a column of its own, the last one at the right edge.
    for (int i = 0; i < quads; ++i) {
        // A column is 10 / 64 = 0.15625 units, one pixel wide, so i = 1 starts at -4.84375. The
        // remainder sends later quads over the same columns again and keeps them all on the
        // target.
        const float x = -5.f + 10.f * static_cast<float>(i % Target::kSize) / Target::kSize;
        t.ctx.DrawQuad(ta, glm::mat4(1.f), {x, -5.f}, {x + 10.f / Target::kSize, 5.f}, {0, 0, 1, 1}, Color::White());
    }
    t.ctx.Finish();
    // SDL may queue its commands. The flush carries them out, so the surface can be read
    // afterwards.
    SDL_RenderFlush(t.renderer);
    EXPECT_EQ(t.ctx.drawCalls(), 2);
    // All 64 * 64 = 4096 pixels must be lit: a column that no quad reached would take 64 from the
    // count.
    EXPECT_EQ(t.LitIn(0, Target::kSize), Target::kSize * Target::kSize);
}

TEST_F(BatchTest, TextDrawnAgainInTheSameFrameAfterItChangedKeepsItsFirstDraw) {
    // The first picture is replaced while its draw still waits: it must be sent before it goes.
    TextBlock text(32.f);
    text.SetFont(FontAsset());
    text.SetLineHeight(3.f);
    text.SetText("II");
    Target t;
    // Cleared to black, the target has no lit pixels except those of the text, which is what LitIn
    // counts below.
    t.ctx.ClearBeforeFirstDraw(Color::Black(), false);
    text.Draw(t.ctx, glm::mat4(1.f), {-4.5f, -1.5f}, TextAlignment::LowerLeft, Color::White());
    // There is no Finish between the two draws, so the first one is still waiting when the text
    // changes.
    text.SetText("III");
    text.Draw(t.ctx, glm::mat4(1.f), {0.5f, -1.5f}, TextAlignment::LowerLeft, Color::White());
    t.ctx.Finish();
    SDL_RenderFlush(t.renderer);
    // One picture for each of the two texts. Had the second draw reused the old picture, the count
    // would be 1.
    EXPECT_EQ(text.rasterCount(), 2u);
    // World x = 0 is column 32. The first text starts left of it, at -4.5, and the second right of
    // it, at 0.5, so each half shows whether its own draw arrived.
    EXPECT_GT(t.LitIn(0, Target::kSize / 2), 0) << "the first text was drawn";
    EXPECT_GT(t.LitIn(Target::kSize / 2, Target::kSize), 0) << "the second text was drawn";
}

TEST_F(BatchTest, InterleavedTexturesKeepThePaintersOrder) {
    Renderer& r = AddOffscreen();
    const Sprite* white = Solid(Color::White(), {2.f, 2.f});
    const Sprite* green = Solid(Color(0, 1, 0), {2.f, 2.f});
    // Returns the renderer so that the test can change a sprite later, as it does with yellow.
    auto place = [&](const char* name, const Sprite* s, glm::vec2 at, Color tint, int order) -> SpriteRenderer& {
        auto& sr = Object(name, at).AddComponent<SpriteRenderer>();
        sr.SetSprite(s);
        sr.SetColor(tint);
        sr.SetSortingOrder(order);
        return sr;
    };
    // Red and blue are one texture with a green one between them; yellow follows blue at once.
    place("Red", white, {-1.f, 0.f}, Color(1, 0, 0), 0);
    place("Green", green, {0.f, 0.f}, Color::White(), 1);
    place("Blue", white, {0.5f, 0.f}, Color(0, 0, 1), 2);
    auto& yellow = place("Yellow", white, {1.5f, 1.f}, Color(1, 1, 0), 3);
    StepFrames(1);
    EXPECT_EQ(r.drawCalls(), 3) << "red | green | blue and yellow together";
    // The sprites are 2 wide and centred on their positions: red covers x from -2 to 0, green from
    // -1 to 1, blue from -0.5 to 1.5. So -1.75 lies in red alone, -0.75 in red and green, and
    // -0.25 in all three. The fourth point, (1, 0.5), is where yellow covers blue.
    EXPECT_TRUE(SameColor(PixelAtWorld({-1.75f, 0.f}), Color(1, 0, 0)));
    EXPECT_TRUE(SameColor(PixelAtWorld({-0.75f, 0.f}), Color(0, 1, 0))) << "green is over red";
    EXPECT_TRUE(SameColor(PixelAtWorld({-0.25f, 0.f}), Color(0, 0, 1))) << "blue is over green and red";
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 0.5f}), Color(1, 1, 0))) << "yellow is over blue in the same call";

    // Only the alpha changes; texture and order stay as they were. The fourth call thus comes from
    // the blend mode alone.
    yellow.SetColor(Color(1, 1, 0, 0.5f));
    StepFrames(1);
    EXPECT_EQ(r.drawCalls(), 4) << "a translucent yellow is blended: a call of its own";
    // Half of (1, 1, 0) plus half of (0, 0, 1) is (0.5, 0.5, 0.5).
    EXPECT_TRUE(SameColor(PixelAtWorld({1.f, 0.5f}), Color(0.5f, 0.5f, 0.5f))) << "half yellow over blue";
    EXPECT_TRUE(SameColor(PixelAtWorld({-0.25f, 0.f}), Color(0, 0, 1)));
}

// Sprites that batch, drawn by two offscreen renderers in the same frame: one batching, one
// sending every draw by itself. Their pictures must be the same to the byte.
class BatchPicture;
// The cases name the fixture before it is defined, hence the declaration above. build is a plain
// function pointer, so the functions given below may not capture anything and get the fixture as
// their argument.
struct PictureCase {
    const char* name;
    void (*build)(BatchPicture&);
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class BatchPicture : public RenderTest, public testing::WithParamInterface<PictureCase> {
public:
    using RenderTest::Asset;
    using RenderTest::Object;
    // The name serves both as the object's name and as the asset to load. A negative scale mirrors
    // the sprite along that axis, which the flipped cases use.
    SpriteRenderer& Put(const char* sprite, glm::vec2 at, float degrees = 0.f, glm::vec2 scale = {1.f, 1.f},
                        Color tint = Color::White()) {
        auto& o = Object(sprite, at);
        o.transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)));
        o.transform().SetLocalScale({scale, 1.f});
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.SetSprite(Asset(sprite));
        sr.SetColor(tint);
        return sr;
    }
    // Starts from a normal sprite by Put and then switches the draw mode, so rotation, mirroring
    // and tint work the same for both kinds.
    SpriteRenderer& Sliced(const char* sprite, glm::vec2 at, glm::vec2 size, float degrees = 0.f, glm::vec2 scale = {1.f, 1.f}) {
        auto& sr = Put(sprite, at, degrees, scale);
        sr.SetDrawMode(SpriteDrawMode::Sliced);
        sr.SetSize(size);
        return sr;
    }
    TextLabel& Label(const char* text, glm::vec2 at, float degrees = 0.f) {
        auto& o = Object("Label", at);
        o.transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 0.f, 1.f)));
        auto& l = o.AddComponent<TextLabel>();
        l.SetText(text);
        l.SetFontSize(6.f);
        // The alpha of 0.8 makes the text translucent, so it has to be blended with what lies
        // below it.
        l.SetColor(Color(1, 0.9f, 0.2f, 0.8f));
        return l;
    }
    // The canvas is made on first use and shared by all the buttons of a case. Cases without an
    // interface have none.
    SceneObject& CanvasObject() {
        if (!canvas_) {
            canvas_ = &Object("UI");
            canvas_->AddComponent<Canvas>();
        }
        return *canvas_;
    }
    UIImage& Button(glm::vec2 at, glm::vec2 size) {
        auto& b = Object("Button", {}, &CanvasObject());
        auto& rect = b.AddComponent<UIRect>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(at);
        auto& image = b.AddComponent<UIImage>();
        image.SetSprite(Asset("button_wide_green"));
        image.SetSliced(true);
        // The text is a child of the button and gets the same size, so a button brings an image
        // and a text to draw.
        auto& text = Object("Text", {}, &b);
        text.AddComponent<UIRect>().SetSizeDelta(size);
        text.AddComponent<UIText>().SetText("GO");
        return image;
    }

private:
    // Null until CanvasObject is first called. googletest makes a new fixture for each case, so no
    // canvas is carried over.
    SceneObject* canvas_ = nullptr;
};

TEST_P(BatchPicture, IsTheSameToTheByteAsDrawingEachSpriteByItself) {
    RendererOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = 360;
    o.height = 640;
    o.clearColor = Color(0.2f, 0.4f, 0.7f);
    auto batched = std::make_unique<Renderer>(o);
    // The same options are used twice with only this switch changed. Any other difference in the
    // options could change the pictures for a reason other than batching.
    o.batchDraws = false;
    auto single = std::make_unique<Renderer>(o);
    // The references are taken before the moves below, which leave both unique_ptrs empty. From
    // then on the engine owns the renderers, and these references are how the test reaches them.
    Renderer& b = *batched;
    Renderer& s = *single;
    engine().AddSubsystem(std::move(batched));
    engine().AddSubsystem(std::move(single));
    // The scene is built once and both renderers draw it, so moving parts such as particles are in
    // the same place in both pictures.
    GetParam().build(*this);
    StepFrames(12);

    ASSERT_NE(b.frame(), nullptr);
    ASSERT_NE(s.frame(), nullptr);
    // If batching joined nothing, equal pictures would prove nothing, so fewer calls are demanded
    // first.
    EXPECT_LT(b.drawCalls(), s.drawCalls()) << "some draws went together";
    const SDL_Surface* fb = b.frame();
    const SDL_Surface* fs = s.frame();
    // The top-left pixel stands for the clear colour, so a case must keep its sprites out of that
    // corner.
    const Uint32 clear = static_cast<const Uint32*>(fs->pixels)[0];
    int differ = 0, drawn = 0;
    for (int y = 0; y < fb->h; ++y) {
        // The pitch counts bytes, so the row is found through a byte pointer before it is read as
        // 32-bit pixels. Each picture uses its own pitch, as the two need not be equal.
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(fb->pixels) + y * fb->pitch);
        const auto* rs = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(fs->pixels) + y * fs->pitch);
        for (int x = 0; x < fb->w; ++x) {
            // A comparison adds 0 or 1, so both sums count pixels.
            differ += rb[x] != rs[x];
            drawn += rs[x] != clear;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels that differ";
    // Two empty pictures would also be equal. The bound is low, under one percent of 360 * 640 =
    // 230400 pixels, and only rules out that case.
    EXPECT_GT(drawn, 2000) << "the sprites are in the picture";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchPicture,
    testing::Values(PictureCase{"Rotated",
                                [](BatchPicture& t) {
                                    // Right and odd angles, one of them negative. The coins are
                                    // 0.9 apart in x and each is drawn at three times its size.
                                    const float degrees[] = {0.f, 17.f, 45.f, 123.f, -61.5f};
                                    for (int i = 0; i < 5; ++i)
                                        t.Put("coin", {-2.f + i * 0.9f, 0.3f * i}, degrees[i], {3.f, 3.f});
                                }},
                    PictureCase{"Flipped",
                                [](BatchPicture& t) {
                                    // Mirrored along x, along y, along both while turned, and last
                                    // with uneven scales, where mirroring, stretching and turning
                                    // combine.
                                    t.Put("stick_wood_1", {-2.f, 0.f}, 0.f, {-1.f, 1.f});
                                    t.Put("stick_wood_1", {-0.7f, 0.5f}, 0.f, {1.f, -1.f});
                                    t.Put("stick_wood_1", {0.6f, -0.5f}, 20.f, {-1.f, -1.f});
                                    t.Put("stick_wood_1", {1.9f, 0.f}, -35.f, {-1.3f, 0.8f});
                                }},
                    PictureCase{"TintedAndTranslucent",
                                [](BatchPicture& t) {
                                    // The first coin is tinted but opaque, the other two are
                                    // translucent over it, so both the tint and the order of
                                    // blending have to survive batching.
                                    t.Put("coin", {-1.f, 0.f}, 0.f, {4.f, 4.f}, Color(1, 0.5f, 0.2f));
                                    t.Put("coin", {0.f, 0.5f}, 30.f, {4.f, 4.f}, Color(0.2f, 0.8f, 1, 0.5f));
                                    t.Put("coin", {1.f, -0.5f}, 0.f, {4.f, 4.f}, Color(1, 1, 1, 0.25f));
                                    // Opaque and translucent draws of one opaque picture alternate blend modes.
                                    t.Put("stick_steel_2", {-1.5f, 3.f});
                                    t.Put("stick_steel_2", {-1.2f, 3.2f}, 0.f, {1.f, 1.f}, Color(1, 1, 1, 0.6f));
                                    t.Put("stick_steel_2", {-0.9f, 3.4f});
                                }},
                    PictureCase{"Sliced",
                                [](BatchPicture& t) {
                                    // A panel stretched wide, one turned by 30 degrees and one
                                    // mirrored along x.
                                    t.Sliced("panel", {-1.f, 2.f}, {4.f, 2.f});
                                    t.Sliced("panel", {1.5f, 1.f}, {1.f, 3.f}, 30.f);
                                    t.Sliced("panel", {0.f, -1.f}, {2.5f, 0.6f}, 0.f, {-1.f, 1.f});
                                    t.Sliced("panel", {0.f, -3.f}, {0.3f, 0.3f}); // borders wider than it: they shrink
                                }},
                    PictureCase{"TextAndInterface",
                                [](BatchPicture& t) {
                                    // The same text twice, once straight and once turned, followed
                                    // by sprites and buttons, so draws of text and of pictures
                                    // follow each other in one frame.
                                    t.Label("Zz", {-1.f, 2.f});
                                    t.Label("Zz", {0.5f, 2.3f}, 25.f);
                                    t.Put("coin", {0.f, 0.f}, 10.f, {2.f, 2.f});
                                    t.Put("coin", {0.5f, 0.2f}, 80.f, {2.f, 2.f});
                                    t.Button({0.f, -300.f}, {400.f, 160.f});
                                    t.Button({0.f, -470.f}, {300.f, 120.f});
                                }},
                    PictureCase{
                        "FlashedAndParticles",
                        [](BatchPicture& t) {
                            for (int i = 0; i < 3; ++i)
                                t.Put("coin", {-1.5f + i, -2.f}, 15.f * i, {2.f, 2.f}).SetMaterialFloat("_FlashAmount", 0.75f);
                            // Thirty chips of one sprite. Emit is called while the scene is built,
                            // so they are under way in the frames that are stepped afterwards.
                            auto& burst = t.Object("Burst", {0.f, 1.f}).AddComponent<ParticleBurst>();
                            burst.sprites = {t.Asset("chip_1")};
                            burst.count = 30;
                            burst.Emit();
                        }}),
    [](const testing::TestParamInfo<PictureCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// An 8 x 8 picture in four colours: red top-left, green top-right, blue bottom-left, white bottom-right.
std::shared_ptr<Texture> Quadrants() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // The row decides first, then the column: x = 5, y = 2 is in the upper half and right of the
    // middle, so green. With four different corners, a mirrored or shifted picture cannot look
    // right by chance.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                y < 4 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu);
    return Texture::FromSurface(s, "quadrants");
}

// Gives the colour as 0xRRGGBB with the alpha removed, so it compares directly with constants such
// as 0xFF0000. Row 0 is the top of the picture. The coordinates are not checked and must lie
// within the surface.
Uint32 PixelOf(const Target& t, int x, int y) {
    return static_cast<const Uint32*>(t.surface->pixels)[y * t.surface->pitch / 4 + x] & 0x00FFFFFFu;
}

} // namespace

// Draws wholly off the target are not sent (whichever side they leave by); one that reaches in is.
TEST_F(BatchTest, ADrawWhollyOffTheTargetIsNotSent) {
    // min is the lower-left corner. "left" spans -7.5 to -5.5 and misses the edge by half a unit.
    // "above" spans 5 to 7 and "below" -7 to -5: they touch the edge but cover no area inside, so
    // they are not sent either. "reaching in" spans -6 to -4 both ways and covers one unit of the
    // corner.
    struct Case {
        const char* name;
        glm::vec2 min;
        int calls;
    };
    // The camera shows [-5, 5] both ways; each quad is 2 x 2 units.
    const Case cases[] = {{"left", {-7.5f, 0.f}, 0}, {"right", {5.5f, 0.f}, 0},        {"above", {0.f, 5.f}, 0},
                          {"below", {0.f, -7.f}, 0}, {"reaching in", {-6.f, -6.f}, 1}, {"inside", {-1.f, -1.f}, 1}};
    auto a = Texture::Solid(4, 4, Color::White(), "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A target of its own for each case, so the call count starts anew and no earlier picture
        // is left in the surface.
        Target t;
        SDL_Texture* ta = a->Acquire(t.ctx);
        t.ctx.ClearBeforeFirstDraw(Color(0, 0, 1), false);
        t.ctx.DrawQuad(ta, glm::mat4(1.f), c.min, c.min + glm::vec2(2.f), {0, 0, 1, 1}, Color::White());
        t.ctx.Finish();
        SDL_RenderFlush(t.renderer);
        EXPECT_EQ(t.ctx.drawCalls(), c.calls);
        // The clear is tied to the first draw, and four of the cases send none. The frame must
        // still come out blue.
        EXPECT_TRUE(t.ctx.filledClear()) << "the frame is cleared all the same";
        // None of the quads covers this pixel, not even the two that are drawn, so the same check
        // holds for all the cases.
        EXPECT_EQ(PixelOf(t, 32, 1), 0x0000FFu) << "top middle: the clear colour";
    }
}

// An outline draws the part of the rectangle it holds, each point textured as the whole rectangle
// is there (the quadrants keep their places), and nothing of the corners it cuts off.
TEST_F(BatchTest, AnOutlineDrawsWhatItHoldsTexturedAsTheWholeIs) {
    auto q = Quadrants();
    Target t;
    SDL_Texture* tex = q->Acquire(t.ctx);
    t.ctx.ClearBeforeFirstDraw(Color::Black(), false);
    // An octagon cutting a quarter of each side off each corner, over [-5, 5]^2 (the whole target).
    const glm::vec2 octagon[] = {{0.25f, 1.f}, {0.75f, 1.f}, {1.f, 0.75f}, {1.f, 0.25f},
                                 {0.75f, 0.f}, {0.25f, 0.f}, {0.f, 0.25f}, {0.f, 0.75f}};
    // The outline is given in fractions of the rectangle, from 0 to 1, not in world units: 0.25 of
    // 64 pixels cuts 16 pixels off each side at a corner.
    t.ctx.DrawOutline(tex, glm::mat4(1.f), {-5.f, -5.f}, {5.f, 5.f}, {0, 0, 1, 1}, octagon, Color::White());
    t.ctx.Finish();
    SDL_RenderFlush(t.renderer);
    EXPECT_EQ(t.ctx.drawCalls(), 1);
    // These four points are the centres of the quadrants. Pixel 16 of 64 falls on pixel 2 of the 8
    // in the texture, which is red; had the texture been fitted to the outline in another way, the
    // colours would move.
    EXPECT_EQ(PixelOf(t, 16, 16), 0xFF0000u) << "top-left quadrant";
    EXPECT_EQ(PixelOf(t, 48, 16), 0x00FF00u) << "top-right quadrant";
    EXPECT_EQ(PixelOf(t, 16, 48), 0x0000FFu) << "bottom-left quadrant";
    EXPECT_EQ(PixelOf(t, 48, 48), 0xFFFFFFu) << "bottom-right quadrant";
    // At (1, 1) the distances to the two sides add up to about 2 pixels, far less than the 16 of
    // the cut, so the pixel is outside the octagon and stays black.
    for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}, {62, 62}})
        EXPECT_EQ(PixelOf(t, x, y), 0u) << "a cut corner at " << x << ", " << y;
    for (const auto& [x, y] : {std::pair{32, 1}, {1, 32}, {62, 32}, {32, 62}})
        EXPECT_NE(PixelOf(t, x, y), 0u) << "the middle of a side at " << x << ", " << y;
}

// The software renderer resamples each unrotated quad by itself: a sprite with an outline is drawn
// whole there, so offscreen frames are the same to the byte with or without outlines.
TEST_F(BatchTest, InTheSoftwareRendererASpriteWithAnOutlineIsDrawnWhole) {
    auto q = Quadrants();
    Sprite plain("plain", q, {0, 0, 8, 8}, {0.5f, 0.5f}, 0.8f);
    Sprite outlined("outlined", q, {0, 0, 8, 8}, {0.5f, 0.5f}, 0.8f);
    // Here the outline is in the sprite's own pixels, 0 to 8, unlike the fractions DrawOutline
    // takes. 2 of 8 is again a quarter, so it is the same octagon as in the test above.
    const glm::vec2 octagon[] = {{2, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 8}, {2, 8}, {0, 6}, {0, 2}};
    outlined.SetOutline(octagon);
    std::vector<Uint32> pictures[2];
    // Round 0 draws the plain sprite and round 1 the outlined one, each on a new target and with
    // the same arguments otherwise.
    for (int i = 0; i < 2; ++i) {
        Target t;
        t.ctx.ClearBeforeFirstDraw(Color::Black(), false);
        t.ctx.DrawSprite(i == 0 ? plain : outlined, glm::mat4(1.f), {-5.f, -5.f}, {5.f, 5.f}, false, glm::vec4(0.f),
                         Color::White());
        t.ctx.Finish();
        SDL_RenderFlush(t.renderer);
        for (int y = 0; y < Target::kSize; ++y)
            for (int x = 0; x < Target::kSize; ++x) pictures[i].push_back(PixelOf(t, x, y));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // Element 0 is the pixel at the top left, which the octagon would cut off. Red there, and not
    // the black of the clear, shows that the outline was not applied; equality alone would also
    // hold if both pictures were empty.
    EXPECT_EQ(pictures[1][0], 0xFF0000u) << "the corner is drawn";
}
