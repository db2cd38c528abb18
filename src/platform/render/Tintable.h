#pragma once
// Anything drawn with a colour (tint and alpha) that animations and fades may change: sprite
// renderers, world texts and interface graphics.
#include "platform/core/Color.h"

namespace platform {

class Tintable {
public:
    virtual ~Tintable() = default;
    virtual Color color() const = 0;
    virtual void SetColor(Color color) = 0;
};

} // namespace platform
