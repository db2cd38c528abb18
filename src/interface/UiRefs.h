#pragma once
// The interface toolkit's element classes, as the panels refer to them.
namespace platform {
class SceneObject;
class ObjectTemplate;
class Animator;
class SpriteRenderer;
class UIImage;
class UIText;
class UIButton;
class UIToggle;
class UIRect;
} // namespace platform
