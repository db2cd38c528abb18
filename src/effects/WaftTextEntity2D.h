#pragma once
// A popup showing a world-space text label (on its own scene object).
#include "effects/WaftEntity2D.h"
#include "platform/render/TextLabel.h"

class WaftTextEntity2D : public WaftEntity2D {
    ZINTOR_REFLECT(WaftTextEntity2D)
public:
    platform::TextLabel* TextVisual() const { return textVisual.tryGet(); }
    void SetTextVisual(platform::TextLabel* label) { textVisual = label; }

    platform::Color GetColor() const override;
    void SetColor(platform::Color color) override;

    void OnCreate() override;

private:
    platform::Ref<platform::TextLabel> textVisual;
};
