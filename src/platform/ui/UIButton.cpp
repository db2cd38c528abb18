/*
 * Registers the button with the type system, with onClick as a field.
 */
#include "platform/ui/UIButton.h"

namespace platform {

void UIButton::DescribeType(TypeBuilder<UIButton>& t) {
    t.Base<UISelectable>().Module(TypeModule::Platform);
    t.Field("onClick", &UIButton::onClick);
}

} // namespace platform
