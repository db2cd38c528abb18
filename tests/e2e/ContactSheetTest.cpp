// The contact sheet: every sprite of the sprite sheet, drawn by the engine offscreen into one PNG
// (build/contact_sheet.png), each in a cell with its name under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "app/ZintorTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/AssetDatabase.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {
class ContactSheetTest : public testing_support::EngineTest {};
} // namespace

// Lays the sprites out as scene objects in a centred grid, each with a text label below it, then
// renders the whole scene once. A missing sprite, a caption too wide for its cell or a failed
// render fails the test.
TEST_F(ContactSheetTest, EverySpriteIsDrawnLegiblyInOneSheet) {
    RegisterZintorTypes();
    const std::filesystem::path assets = std::filesystem::path(ZINTOR_SOURCE_DIR) / "assets";
    AssetDatabase::Get().SetRoot(assets);
    const YAML::Node sheet = YAML::LoadFile((assets / "sprites" / "sprites.yaml").string());
    std::vector<std::string> names;
    for (const auto& entry : sheet["sprites"]) names.push_back(entry.first.as<std::string>());
    ASSERT_GT(names.size(), 40u);

    // A grid of 1.4 x 1.4 world-unit cells over the camera's view, the camera widened to fit.
    const int columns = 10;
    // Rounds up so a part-filled last row gets its space: 41 names give 50 / 10 = 5 rows.
    const int rows = static_cast<int>((names.size() + columns - 1) / columns);
    const float cell = 1.4f;
    // 1400 pixels over ten 1.4-unit columns is 100 pixels per unit; the height keeps that scale,
    // so five rows need 700.
    const int width = 1400, height = static_cast<int>(std::ceil(1400.0 * rows / columns));
    Camera& camera = Camera::Main();
    const float oldSize = camera.orthographicSize();
    // The orthographic size is half the view's height: five rows are 7 units high, so 3.5.
    camera.SetOrthographicSize(rows * cell / 2.f);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int col = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
        // Centres the grid on the origin with row 0 at the top: columns run from x = -6.3 to 6.3,
        // and with five rows the first sits at y = 2.8.
        const glm::vec3 centre{(col - (columns - 1) / 2.f) * cell, ((rows - 1) / 2.f - row) * cell, 0.f};
        const Sprite* sprite = AssetDatabase::Get().Get<Sprite>("sprite", names[i]);
        ASSERT_NE(sprite, nullptr) << names[i];
        auto& o = scene().CreateObject(names[i]);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.SetSprite(sprite);
        // Fit the sprite into the cell, leaving room for its caption.
        const glm::vec2 natural = sprite->size();
        // The longer side decides: a 2 x 0.5 sprite gets 0.5 and becomes 1 x 0.25. The 0.01 floor
        // avoids dividing by zero.
        const float fit = std::min(1.0f / std::max(natural.x, 0.01f), 1.0f / std::max(natural.y, 0.01f));
        // Limits how far small sprites are enlarged: 0.5 x 0.5 would fit at 2 but stops at 1.5.
        const float scale = std::min(fit, 1.5f);
        o.transform().SetPosition(centre + glm::vec3(0, 0.12f, 0));
        o.transform().SetLocalScale({scale, scale, 1});
        auto& caption = scene().CreateObject(names[i] + " caption");
        caption.transform().SetPosition(centre + glm::vec3(0, -0.58f, 0));
        auto& label = caption.AddComponent<TextLabel>();
        label.SetText(names[i]);
        label.SetFontSize(1.1f);
        label.SetColor(Color(0.1f, 0.12f, 0.2f, 1));
        // No engine frame runs in this loop, so the text is laid out here before its bounds are
        // read.
        label.Rebuild();
        EXPECT_LT(label.bounds().size().x, cell * 1.02f) << names[i] << " caption overflows its cell";
    }
    const std::filesystem::path out = std::filesystem::path(ZINTOR_SOURCE_DIR) / "build" / "contact_sheet.png";
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(RenderSceneToPng(scene(), out, width, height, Color(0.74f, 0.87f, 0.98f, 1)));
    camera.SetOrthographicSize(oldSize);
    // A blank sheet would compress to a far smaller PNG.
    EXPECT_GT(std::filesystem::file_size(out), 100000u);
}
