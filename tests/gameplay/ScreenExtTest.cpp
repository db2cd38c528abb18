// The play field is the visible screen rectangle in world units, centred on the origin.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "gameplay/ScreenExt.h"
#include "library/Extensions/Vector2Ext.h"
#include "platform/render/Camera.h"
#include "platform/window/Screen.h"

namespace {

class ScreenExtTest : public testing::Test {
protected:
    // The screen size and the library's bounds source are static state that outlives a test, so
    // both are reset for whatever runs next.
    void TearDown() override {
        platform::Screen::SetSize(720, 1280);
        PlenkLibrary::Extensions::Vector2Ext::SetScreenBoundsSource(nullptr);
    }
};

TEST_F(ScreenExtTest, CornerGivesHalfWidthAndHalfHeight) {
    struct Case {
        int w, h;
        float bx, by;
    };
    // Half the height is 5 in all three cases; half the width is 5 * w / h, so 720 x 1280 gives 5
    // * 0.5625 = 2.8125.
    for (const Case& c : {Case{600, 1000, 3.f, 5.f}, Case{720, 1280, 2.8125f, 5.f}, Case{1000, 1000, 5.f, 5.f}}) {
        platform::Screen::SetSize(c.w, c.h);
        const glm::vec3 b = ScreenExt::GetBounds();
        EXPECT_FLOAT_EQ(b.x, c.bx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.y, c.by) << c.w << "x" << c.h;
    }
}

TEST_F(ScreenExtTest, RegistrationGivesTheLibraryTheScreen) {
    platform::Screen::SetSize(600, 1000);
    RegisterGameTypes();
    // The edge counts as inside: the half extents are 3 and 5 here, so this corner passes while x
    // = 3.01 does not.
    EXPECT_TRUE(PlenkLibrary::Extensions::Vector2Ext::IsInScreen2D({3.f, -5.f}));
    EXPECT_FALSE(PlenkLibrary::Extensions::Vector2Ext::IsInScreen2D({3.01f, 0.f}));
}

} // namespace
