// The sprite sheet (assets/sprites/sprites.yaml), fonts as assets, and render components described
// in template files.
#include "RenderFixture.h"

#include <SDL_image.h>

#include <fstream>

#include <yaml-cpp/yaml.h>

#include "platform/core/Scene.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/SceneLoader.h"
#include "support/TempDir.h"

using namespace platform;
using render_test::RenderTest;

namespace {

// Loads sprites and fonts by name through the one AssetDatabase, and builds scene objects from
// template text. A test that needs its own files calls UseAssets first, which makes a folder and
// turns the database's root to it, then adds files with Write and loads them; the tests that skip
// UseAssets read the game's own assets. The folder belongs to the fixture object, so each test has
// its own.
class SpriteSheetTest : public RenderTest {
protected:
    // A fresh assets folder with an 8x8 picture "dot.png" and the given sheet.
    void UseAssets(const std::string& sheet) {
        // Must run before Write, which builds its paths from dir_ and would dereference a null
        // pointer without it.
        dir_ = std::make_unique<TempDir>("zintor-sprites");
        std::filesystem::create_directories(dir_->path() / "sprites");
        // Filled below with opaque white. The rects, borders, outlines and cores in the sheets of
        // these tests are measured against its 8x8 pixels.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        IMG_SavePNG(s, (dir_->path() / "sprites" / "dot.png").string().c_str());
        SDL_FreeSurface(s);
        Write("sprites/sprites.yaml", sheet);
        // Set after the picture and the sheet are on disk, so they are there whether the database
        // reads them now or at the first Get.
        AssetDatabase::Get().SetRoot(dir_->path());
    }
    void Write(const std::string& relative, const std::string& text) {
        // An ofstream does not create missing folders; it would just fail to open, without an
        // exception, and the test would go on without its file.
        std::filesystem::create_directories((dir_->path() / relative).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file when Write returns.
        std::ofstream(dir_->path() / relative) << text;
    }
    // Returns the text of the failure. The "(loaded)" of a success matches none of the expected
    // fragments, so a sheet that is wrongly accepted fails its test with a readable reason. Only
    // AssetError is caught: an exception of another type leaves the function and fails the test.
    std::string LoadError(const std::string& name) {
        try {
            AssetDatabase::Get().Get<Sprite>("sprite", name);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "(loaded)";
    }
    std::unique_ptr<TempDir> dir_;
};

TEST_F(SpriteSheetTest, TheGameSheetGivesSizesPivotsAndBorders) {
    const Sprite* coin = Asset("coin");
    EXPECT_EQ(coin->name(), "coin");
    EXPECT_EQ(coin->rect().width, 90.f);
    // Size in world units is pixels divided by pixels per unit: 90 / 256, about 0.35.
    EXPECT_FLOAT_EQ(coin->size().x, 90.f / 256.f);
    // Compares pointers, not contents: a second request must give back the same object.
    EXPECT_EQ(coin, Asset("coin")) << "loaded once, shared";

    const Sprite* panel = Asset("panel");
    EXPECT_EQ(panel->border(), glm::vec4(68, 84, 68, 64));
    EXPECT_TRUE(panel->hasBorder());
    EXPECT_EQ(Asset("cut_slash")->pivot(), glm::vec2(0.5f, 0.f));
    EXPECT_FALSE(Asset("saw_normal")->hasBorder());
}

struct SheetCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores, which is what googletest accepts.
    const char* name;
    const char* sheet;
    // The name asked for. It need not be in the sheet: UnknownName asks for 'coin' where only
    // 'dot' is listed.
    const char* sprite;
    const char* message; // part of the error
};

class SheetErrorTest : public SpriteSheetTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SheetErrorTest, MistakesNameTheSheetTheLineAndTheProblem) {
    const SheetCase& c = GetParam();
    UseAssets(c.sheet);
    const std::string error = LoadError(c.sprite);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Positions are line:column counted from 1: in "  a: {" the value opens at column 6, hence 2:6.
// Rects and cores are x, y, width, height, so RectOutside reaches 4 + 8 = 12 of 8 pixels and
// CoreOutside 4 + 5 = 9. WideBorders takes 5 + 5 = 10 pixels from a width of 8. Outlines list x, y
// pairs: OddOutline has five numbers, LongOutline nine points, and the point 4, 2 of
// OutlineNotConvex makes a notch. In TwiceFirstWins the second 'a' would load, so the error shows
// that the first was used.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetErrorTest,
    ::testing::Values(
        SheetCase{"UnknownName", "sprites:\n  dot: {file: dot.png}\n", "coin", "no sprite named 'coin'"},
        SheetCase{"MissingFile", "sprites:\n  a: {file: gone.png}\n", "a", "sprites/sprites.yaml:2:6"},
        SheetCase{"NoFile", "sprites:\n  a: {pixelsPerUnit: 8}\n", "a", "needs a 'file'"},
        SheetCase{"ShortPivot", "sprites:\n  a: {file: dot.png, pivot: [0.5]}\n", "a", "'pivot' must be a list of 2 numbers"},
        SheetCase{"WordPpu", "sprites:\n  a: {file: dot.png, pixelsPerUnit: many}\n", "a", "'pixelsPerUnit' must be a number"},
        SheetCase{"ZeroPpu", "sprites:\n  a: {file: dot.png, pixelsPerUnit: 0}\n", "a", "positive pixelsPerUnit"},
        SheetCase{"WideBorders", "sprites:\n  a: {file: dot.png, border: [5, 0, 5, 0]}\n", "a", "borders wider than itself"},
        SheetCase{"RectOutside", "sprites:\n  a: {file: dot.png, rect: [4, 0, 8, 8]}\n", "a", "outside its 8x8 texture"},
        SheetCase{"EscapingPath", "sprites:\n  a: {file: ../../x.png}\n", "a", "leaves the assets folder"},
        SheetCase{"OddOutline", "sprites:\n  a: {file: dot.png, outline: [0, 0, 8, 0, 8]}\n", "a",
                  "'outline' must be a list of 3 to 8"},
        SheetCase{"LongOutline", "sprites:\n  a: {file: dot.png, outline: [0,0, 1,0, 2,0, 3,0, 4,0, 5,0, 6,0, 7,0, 8,8]}\n", "a",
                  "'outline' must be a list of 3 to 8"},
        SheetCase{"WordOutline", "sprites:\n  a: {file: dot.png, outline: [0, 0, 8, 0, 8, far]}\n", "a", "list of numbers"},
        SheetCase{"OutlineOutside", "sprites:\n  a: {file: dot.png, outline: [0, 0, 9, 0, 8, 8]}\n", "a", "outline point outside"},
        SheetCase{"OutlineNotConvex", "sprites:\n  a: {file: dot.png, outline: [0, 0, 8, 0, 4, 2, 8, 8, 0, 8]}\n", "a", "not convex"},
        SheetCase{"OutlineFlat", "sprites:\n  a: {file: dot.png, outline: [0, 0, 4, 4, 8, 8]}\n", "a", "no area"},
        SheetCase{"CoreOutside", "sprites:\n  a: {file: dot.png, core: [4, 4, 5, 2]}\n", "a", "core outside itself"},
        SheetCase{"ShortCore", "sprites:\n  a: {file: dot.png, core: [4, 4, 2]}\n", "a", "'core' must be a list of 4 numbers"},
        SheetCase{"NotYaml", "sprites: [\n", "a", "sprites/sprites.yaml:2"},
        SheetCase{"NoSpritesMap", "things: 1\n", "a", "expected a map 'sprites:'"},
        // The picture is looked for before the numbers of its entry are read.
        SheetCase{"MissingFileAndWordPpu", "sprites:\n  a: {file: gone.png, pixelsPerUnit: many}\n", "a", "gone.png"},
        SheetCase{"NotAMap", "sprites:\n  a: [dot.png]\n", "a", "sprites/sprites.yaml:2:6: the sprite 'a' must be a map"},
        // A broken entry stops only itself; a name given twice is its first entry.
        SheetCase{"TwiceFirstWins", "sprites:\n  a: {file: gone.png}\n  b: {}\n  a: {file: dot.png}\n", "a",
                  "sprites/sprites.yaml:2:6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteSheetTest, ARectPicksPartOfTheFile) {
    UseAssets("sprites:\n  half: {file: dot.png, rect: [0, 0, 4, 8], pixelsPerUnit: 8, pivot: [0, 1]}\n");
    const Sprite* s = AssetDatabase::Get().Get<Sprite>("sprite", "half");
    // 4 pixels / 8 per unit = 0.5 wide, 8 / 8 = 1 high.
    EXPECT_EQ(s->size(), glm::vec2(0.5f, 1.f));
    // Fractions of the whole texture, not of the rect: 4 of its 8 columns give 0.5, all 8 rows
    // give 1.
    EXPECT_EQ(s->uv(), glm::vec4(0.f, 0.f, 0.5f, 1.f));
    EXPECT_EQ(s->pivot(), glm::vec2(0.f, 1.f));
}

TEST_F(SpriteSheetTest, AnOutlineIsKeptAsFractionsOfTheSpriteFromItsBottomLeft) {
    UseAssets("sprites:\n  cut: {file: dot.png, rect: [0, 0, 8, 4], outline: [2, 0, 8, 0, 8, 4, 0, 4, 0, 2]}\n");
    const Sprite* s = AssetDatabase::Get().Get<Sprite>("sprite", "cut");
    const std::vector<glm::vec2> got(s->outline().begin(), s->outline().end());
    // The sheet counts pixels down from the top, the sprite keeps fractions up from the bottom, so
    // y is flipped: (2, 0) in the 8x4 rect becomes (2/8, 1 - 0/4) = (0.25, 1), and (0, 2) becomes
    // (0, 1 - 2/4) = (0, 0.5).
    const std::vector<glm::vec2> want{{0.25f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 0.5f}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(s->size(), glm::vec2(8.f, 4.f) / Sprite::kDefaultPixelsPerUnit) << "sized as the whole";
}

// Every outline of the game's sheet holds every visible pixel of its sprite (with the corners of
// each pixel): what it leaves out of a window's frame is only transparent.
TEST_F(SpriteSheetTest, TheGameSheetsOutlinesHoldEveryVisiblePixel) {
    // Read directly to get the list of names. Asset must look them up in the same sheet, so this
    // test must not call UseAssets.
    const YAML::Node sheet = YAML::LoadFile((AssetDatabase::DefaultRoot() / "sprites" / "sprites.yaml").string());
    int outlined = 0;
    for (const auto& entry : sheet["sprites"]) {
        const std::string name = entry.first.as<std::string>();
        const Sprite* s = Asset(name);
        if (s->outline().empty()) continue;
        ++outlined;
        SCOPED_TRACE(name);
        // Gives four bytes per pixel with alpha on top, whatever format the texture's surface has.
        // The copy belongs to this loop and is freed at its end.
        SDL_Surface* pixels = SDL_ConvertSurfaceFormat(s->texture().surface(), SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(pixels, nullptr);
        const auto outline = s->outline();
        // Inside a convex polygon: on one side of every edge (the side its first turn is to).
        auto inside = [&](glm::vec2 p) {
            // The first cross product that is not zero sets the side, so the test works for
            // outlines listed in either direction.
            float sign = 0.f;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
                const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                // A point on the line of an edge gives about zero, with rounding of either sign.
                // It is left to the other edges, so points on the border count as inside.
                if (std::abs(c) < 1e-6f) continue;
                if (sign == 0.f) sign = c;
                else if (c * sign < 0.f) return false;
            }
            return true;
        };
        int outside = 0;
        const SpriteRect r = s->rect();
        for (int y = 0; y < static_cast<int>(r.height); ++y)
            for (int x = 0; x < static_cast<int>(r.width); ++x) {
                // The pitch is a row's length in bytes and may include padding, so it is divided
                // by 4 to step in pixels rather than using the width. The rect's corner is added
                // because x and y count from it.
                const Uint32 argb = static_cast<const Uint32*>(
                    pixels->pixels)[(static_cast<int>(r.y) + y) * pixels->pitch / 4 + static_cast<int>(r.x) + x];
                // Only full transparency is skipped; a pixel with an alpha of 1 must still be
                // inside.
                if ((argb >> 24) == 0) continue;
                // A pixel covers an area, so all four corners must be inside, with y flipped as in
                // the outline. In an 8x4 rect, pixel (2, 0) spans x 0.25 to 0.375 and y 0.75 to 1.
                // The break counts a pixel once, however many corners stick out.
                for (const auto& [cx, cy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                    if (!inside({(x + cx) / r.width, 1.f - (y + cy) / r.height})) {
                        ++outside;
                        break;
                    }
            }
        SDL_FreeSurface(pixels);
        EXPECT_EQ(outside, 0);
    }
    // Without this the test would pass on a sheet with no outlines at all, having checked nothing.
    EXPECT_GT(outlined, 20) << "the generator outlines the sprites with margins";
}

// Every core of the game's sheet is fully opaque, and so is the pixel around it that the linear
// filter also reads: a sprite drawn at full alpha covers it wholly, so what is under it can go.
TEST_F(SpriteSheetTest, TheGameSheetsCoresAreOpaqueAsFarAsTheFilterReads) {
    const YAML::Node sheet = YAML::LoadFile((AssetDatabase::DefaultRoot() / "sprites" / "sprites.yaml").string());
    int cored = 0;
    for (const auto& entry : sheet["sprites"]) {
        const std::string name = entry.first.as<std::string>();
        const YAML::Node core = entry.second["core"];
        const Sprite* s = Asset(name);
        // A missing key gives an undefined node, which converts to false. Checked before the
        // continue, so a core that appears without being in the sheet is caught as well as one
        // that is lost.
        EXPECT_EQ(s->hasCore(), static_cast<bool>(core)) << name;
        if (!core) continue;
        ++cored;
        SCOPED_TRACE(name);
        SDL_Surface* pixels = SDL_ConvertSurfaceFormat(s->texture().surface(), SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(pixels, nullptr);
        const SpriteRect r = s->rect();
        // The core grown by one pixel on each side, with x1 and y1 exclusive: x 4 and width 2
        // cover columns 4 and 5, and the loop checks 3 to 6.
        const int x0 = core[0].as<int>() - 1, y0 = core[1].as<int>() - 1;
        const int x1 = core[0].as<int>() + core[2].as<int>() + 1, y1 = core[1].as<int>() + core[3].as<int>() + 1;
        // Each pixel adds 1 if its alpha is anything but 255; nearly opaque is not enough.
        int seeThrough = 0;
        // Cut to the sprite's rect: a core that touches its edge has no neighbour there to check,
        // and reading on would take pixels from outside the sprite.
        for (int y = std::max(0, y0); y < std::min(static_cast<int>(r.height), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(static_cast<int>(r.width), x1); ++x)
                seeThrough += (static_cast<const Uint32*>(
                                   pixels->pixels)[(static_cast<int>(r.y) + y) * pixels->pitch / 4 + static_cast<int>(r.x) + x] >>
                               24) != 255;
        SDL_FreeSurface(pixels);
        EXPECT_EQ(seeThrough, 0);
    }
    EXPECT_GT(cored, 10) << "the generator finds the opaque cores";
}

TEST_F(SpriteSheetTest, RenderComponentsAreDescribedInTemplateFiles) {
    UseAssets("sprites:\n  dot: {file: dot.png, pixelsPerUnit: 8, border: [2, 2, 2, 2]}\n");
    std::filesystem::create_directories(dir_->path() / "fonts");
    // The root is now the temporary folder, so the font the template names has to be put there
    // too.
    std::filesystem::copy_file(std::filesystem::path(ZINTOR_SOURCE_DIR) / "assets/fonts/Mplus1-Black.otf",
                               dir_->path() / "fonts/Mplus1-Black.otf");
    // A track without a path animates the object that holds the Animator; the one with "path:
    // Label" animates that child.
    Write("templates/Thing.yaml", R"(name: Thing
components:
  - type: SpriteRenderer
    sprite: {sprite: dot}
    color: [1, 0, 0, 0.5]
    drawMode: Sliced
    size: [2, 1]
    sortingLayerName: Effects
    sortingOrder: 3
  - type: Animator
    defaultState: Pop
    states:
      - name: Pop
        loop: true
        tracks:
          - property: LocalScale
            keys: [{time: 0, value: [1, 1, 1]}, {time: 0.5, value: [2, 2, 1]}]
          - path: Label
            property: ColorAlpha
            keys: [{time: 0, alpha: 0.25}]
children:
  - name: Label
    components:
      - type: TextLabel
        text: "3X"
        font: {font: Mplus1-Black.otf}
        fontSize: 8
        alignment: UpperLeft
  - name: Burst
    components:
      - type: ParticleBurst
        sprites: [{sprite: dot}, {sprite: dot}]
        count: 5
        coneAngle: 30
        gravity: [0, -2]
)");
    const ObjectTemplate t = LoadTemplateFile("templates/Thing.yaml");
    // glm::quat takes w first, so this is no rotation.
    SceneObject& thing = scene().Clone(t, {1.f, 2.f, 0.f}, glm::quat(1, 0, 0, 0));

    auto* sprite = thing.GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite()->name(), "dot");
    EXPECT_EQ(sprite->color(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(sprite->drawMode(), SpriteDrawMode::Sliced);
    EXPECT_EQ(sprite->size(), glm::vec2(2.f, 1.f));
    EXPECT_EQ(sprite->sortingLayerName(), "Effects");
    EXPECT_EQ(sprite->sortingOrder(), 3);

    auto* animator = thing.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->states.size(), 1u);
    EXPECT_TRUE(animator->isPlaying()) << "the default state plays from creation";
    EXPECT_EQ(animator->states[0].tracks[0].keys[1].value, glm::vec3(2, 2, 1));
    StepSeconds(0.25);
    // Halfway between the keys at 0 and 0.5 seconds, so 1.5. The scale grows by 2 per second, so
    // the tolerance allows about 0.01 seconds of difference in stepped time.
    EXPECT_NEAR(thing.transform().localScale().x, 1.5f, 0.02f);

    auto* label = thing.transform().Find("Label")->gameObject().GetComponent<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "3X");
    EXPECT_EQ(label->font()->name(), "Mplus1-Black.otf");
    // A line is a tenth of the font size high: 8 / 10. The text's own size leaves out the scale,
    // which the bounds below include.
    EXPECT_FLOAT_EQ(label->textSize().y, 0.8f);
    EXPECT_NEAR(label->bounds().size().y, 0.8f * thing.transform().localScale().y, 1e-5f) << "scaled with its parent";
    EXPECT_EQ(label->alignment(), TextAlignment::UpperLeft);
    EXPECT_FLOAT_EQ(label->color().a, 0.25f) << "animated through the child path";

    auto* burst = thing.transform().Find("Burst")->gameObject().GetComponent<ParticleBurst>();
    ASSERT_NE(burst, nullptr);
    // The same sprite listed twice stays two entries.
    EXPECT_EQ(burst->sprites.size(), 2u);
    EXPECT_EQ(burst->particleCount(), 5) << "thrown on creation with the file's values";
    EXPECT_EQ(burst->gravity, glm::vec2(0.f, -2.f));
}

// The clones of a template share its animation states. Keys written out of order are sorted when a
// state plays, in the playing animator's own copy: the other clones and later ones keep the states
// as written, and play them the same.
TEST_F(SpriteSheetTest, ClonesShareTheirTemplatesStatesAndSortingKeysStaysWithOne) {
    UseAssets("sprites: {}\n");
    // There is no defaultState here, unlike in Thing.yaml, so no keys are sorted until a test line
    // calls Play.
    Write("templates/Pulse.yaml", R"(name: Pulse
components:
  - type: Animator
    states:
      - name: VeryLongStateNameToo
        tracks:
          - property: LocalScale
            keys: [{time: 1, value: [3, 3, 1]}, {time: 0, value: [1, 1, 1]}]
)");
    const ObjectTemplate t = LoadTemplateFile("templates/Pulse.yaml");
    SceneObject& a = scene().Clone(t);
    SceneObject& b = scene().Clone(t);
    Animator& first = *a.GetComponent<Animator>();
    Animator& second = *b.GetComponent<Animator>();
    EXPECT_TRUE(first.states.SharesItemsWith(second.states));

    ASSERT_TRUE(first.Play("VeryLongStateNameToo"));
    // Playing has to reorder the keys, so the first animator now holds its own copy of the states.
    EXPECT_FALSE(first.states.SharesItemsWith(second.states));
    EXPECT_FLOAT_EQ(first.states[0].tracks[0].keys[0].time, 0.f) << "sorted to play";
    EXPECT_FLOAT_EQ(second.states[0].tracks[0].keys[0].time, 1.f) << "another clone's states changed";
    // Cloned after the sorting, to show that the template itself was left as written.
    SceneObject& c = scene().Clone(t);
    EXPECT_TRUE(c.GetComponent<Animator>()->states.SharesItemsWith(second.states));
    EXPECT_FLOAT_EQ(c.GetComponent<Animator>()->states[0].tracks[0].keys[0].time, 1.f) << "the template changed";

    StepSeconds(0.5);
    // Starts 0.5 into a state one second long. No step follows before the scale is read, so Play
    // itself must apply the pose.
    ASSERT_TRUE(second.Play(Animator::StateId("VeryLongStateNameToo"), 0, 0.5f));
    // Halfway from 1 to 3 is 2. This clone got there by stepping, hence the tolerance; the other
    // was placed there directly.
    EXPECT_NEAR(a.transform().localScale().x, 2.f, 0.02f);
    EXPECT_FLOAT_EQ(b.transform().localScale().x, 2.f) << "both play the keys in time order";
}

TEST_F(SpriteSheetTest, ABrokenEntryFailsOnlyWhenItIsAskedFor) {
    // The broken entry stands first, so the good one loads only if the sheet is read past it.
    UseAssets("sprites:\n  bad: {file: dot.png, pivot: [1]}\n  good: {file: dot.png, pixelsPerUnit: 8, pivot: [0, 1]}\n");
    const Sprite* good = AssetDatabase::Get().Get<Sprite>("sprite", "good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->pivot(), glm::vec2(0.f, 1.f));
    EXPECT_NE(LoadError("bad").find("sprites/sprites.yaml:2:8: 'pivot' must be a list of 2 numbers"), std::string::npos)
        << LoadError("bad");
    // A failed load must leave nothing behind that a later request would return in place of the
    // error.
    EXPECT_NE(LoadError("bad").find("'pivot'"), std::string::npos) << "asked again, the same error";
}

TEST_F(SpriteSheetTest, AFontKeepsWorkingAtNewSizesAfterItsFileIsGone) {
    // Glyphs are read from the file as they are needed: the open face keeps the file.
    UseAssets("sprites: {}\n");
    std::filesystem::create_directories(dir_->path() / "fonts");
    // Taken from the default root, since the database now looks in the temporary folder. The test
    // deletes its file, so it works on a copy.
    const auto game = AssetDatabase::DefaultRoot() / "fonts" / "Mplus1-Black.otf";
    std::filesystem::copy_file(game, dir_->path() / "fonts" / "Copy.otf");
    const Font* font = AssetDatabase::Get().Get<Font>("font", "Copy.otf");
    ASSERT_NE(font, nullptr);
    const int at20 = font->LineWidth("BEST 96", 20);
    // On POSIX systems a removed file stays readable through handles already open. Where the
    // system refuses the removal, this overload throws and the test fails here.
    std::filesystem::remove(dir_->path() / "fonts" / "Copy.otf");
    EXPECT_GT(at20, 0);
    // Three times the size and three more characters, so asking for more than twice the width
    // leaves room for rounding.
    EXPECT_GT(font->LineWidth("BEST 96 ÄÖ", 60), at20 * 2) << "a new size and new glyphs, read after the file was removed";
    // Back at the first size, the width must not be affected by the measuring at 60.
    EXPECT_EQ(font->LineWidth("BEST 96", 20), at20);
}

TEST_F(SpriteSheetTest, AMissingFontIsAClearError) {
    // Here the file does not exist; below it exists but its contents are not a font, which needs
    // its own message.
    EXPECT_THROW(AssetDatabase::Get().Get<Font>("font", "Nope.ttf"), AssetError);
    UseAssets("sprites: {}\n");
    Write("fonts/Broken.ttf", "not a font");
    try {
        AssetDatabase::Get().Get<Font>("font", "Broken.ttf");
        // Reached only if nothing was thrown; FAIL records the failure and returns from the test.
        FAIL() << "loaded";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a font"), std::string::npos) << e.what();
    }
}

} // namespace
