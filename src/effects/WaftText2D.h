#pragma once
// Text popups: the manager of WaftTextEntity2D popups and the operations callers use.
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

#include "effects/Waft2D.h"
#include "effects/WaftTextEntity2D.h"
#include "platform/core/Color.h"

class WaftText2D : public Waft2D<WaftTextEntity2D> {
    ZINTOR_REFLECT(WaftText2D)
public:
    // A text popup at `position` that bounces, jumps up and drifts down along (x, -1) with x drawn
    // from [-1, 1].
    static WaftTextEntity2D& JumpAndFall(const std::string& text, platform::Color color, const glm::vec3& position, float fontSize);
    // A text popup at `position` that bounces and fades where it stands.
    static WaftTextEntity2D& Bounce(const std::string& text, platform::Color color, const glm::vec3& position, float fontSize);

    // Measures a text the popups will show at `fontSize` ahead (at load), so that showing it in
    // play measures nothing again. Nothing happens without a manager or a popup.
    static void Prepare(std::string_view text, float fontSize);

private:
    static WaftTextEntity2D& TakeText(const std::string& text, platform::Color color, const glm::vec3& position, float fontSize);
};
