/*
 * Registers the interface types by naming each to TypeOf, with UIGraphic and UISelectable ahead of
 * the types built on them.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIToggle.h"

namespace platform {

void RegisterUiTypes() {
    TypeOf<Canvas>();
    TypeOf<UIRect>();
    TypeOf<UIGraphic>();
    TypeOf<UIImage>();
    TypeOf<UIText>();
    TypeOf<UISelectable>();
    TypeOf<UIButton>();
    TypeOf<UIToggle>();
    // The type of UIToggle's graphic field.
    TypeOf<Ref<UIGraphic>>();
}

} // namespace platform
