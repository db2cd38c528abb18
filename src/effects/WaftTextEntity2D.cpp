/*
 * Binds a popup to its text label; unlike the sprite popup it records no template values, since
 * WaftText2D sets the label anew on each use.
 */
#include "effects/WaftTextEntity2D.h"

#include "platform/core/SceneObject.h"

void WaftTextEntity2D::DescribeType(platform::TypeBuilder<WaftTextEntity2D>& t) { t.Base<WaftEntity2D>(); }

void WaftTextEntity2D::OnCreate() {
    WaftEntity2D::OnCreate();
    textVisual = GetComponent<platform::TextLabel>();
}

platform::Color WaftTextEntity2D::GetColor() const { return textVisual->color(); }

void WaftTextEntity2D::SetColor(platform::Color color) { textVisual->SetColor(color); }
