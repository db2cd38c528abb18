/*
 * Shows text in pooled popups: both public operations go through TakeText, which fills the label,
 * and then request their motion on the popup it returns. Prepare works apart from this and takes
 * no popup from the pool.
 */
#include "effects/WaftText2D.h"

#include "platform/core/Random.h"

void WaftText2D::DescribeType(platform::TypeBuilder<WaftText2D>& t) { t.Base<Waft2D<WaftTextEntity2D>>(); }

WaftTextEntity2D& WaftText2D::TakeText(const std::string& text, platform::Color color, const glm::vec3& position, float fontSize) {
    WaftTextEntity2D& waft = Take(position);
    platform::TextLabel* found = waft.TextVisual();
    if (found == nullptr) throw platform::MissingObjectError("the text popup " + waft.name() + " has no text label");
    platform::TextLabel& label = *found;
    // All three are set on each use, so nothing of the label's previous text, font size or colour
    // shows. The rebuild comes last because the popup's size, and with it its lifetime and speed,
    // is measured from the bounds at its first Step.
    label.SetFontSize(fontSize);
    label.SetText(text);
    label.SetColor(color);
    label.Rebuild(); // the bounds fit the new text at once
    return waft;
}

void WaftText2D::Prepare(std::string_view text, float fontSize) {
    Waft2D* manager = Instance();
    // allObjects is reached only through an existing manager with a pool.
    if (manager == nullptr || !manager->wafts) return;
    // The popups share one template, so one of them measures for all.
    for (auto& ref : manager->wafts->allObjects) {
        // Passes over popups that are gone or have no label and stops at the first usable one.
        WaftTextEntity2D* waft = ref.tryGet();
        if (const platform::TextLabel* label = waft != nullptr ? waft->TextVisual() : nullptr) {
            label->Prepare(text, fontSize);
            return;
        }
    }
}

WaftTextEntity2D& WaftText2D::JumpAndFall(const std::string& text, platform::Color color, const glm::vec3& position,
                                          float fontSize) {
    WaftTextEntity2D& waft = TakeText(text, color, position, fontSize);
    waft.Bounce();
    waft.Jump(glm::vec3(0.f, 1.f, 0.f));
    waft.Fall(glm::vec3(platform::Random::Range(-1.f, 1.f), -1.f, 0.f));
    return waft;
}

WaftTextEntity2D& WaftText2D::Bounce(const std::string& text, platform::Color color, const glm::vec3& position, float fontSize) {
    WaftTextEntity2D& waft = TakeText(text, color, position, fontSize);
    waft.Bounce();
    return waft;
}
