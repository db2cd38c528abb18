/*
 * Answers a component's questions through the scene object it is attached to, and reports changes
 * of its own switch to the scene, which brings the effective state up to date.
 */
#include "platform/core/Component.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

Component::~Component() = default;

void Component::DescribeType(TypeBuilder<Component>& t) {
    t.Base<Object>().Module(TypeModule::Platform).Flags(TypeFlag::Abstract);
    t.Property<bool>("enabled", &Component::enabled, &Component::SetEnabled);
}

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
const std::string& Component::name() const { return object_->name(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before creation and after destruction only the flag changes.
    if (created_ && !destroyed_) object_->scene().UpdateEnabledState(*this);
}

// `destroyed_` is tested first, so a destroyed component never reaches for its object here.
bool Component::isActiveAndEnabled() const { return !destroyed_ && enabled_ && object_->activeInHierarchy(); }

} // namespace platform
