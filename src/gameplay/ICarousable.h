#pragma once
// An object a Carousel can bring back on screen: a component with a scene object, a transform and
// its largest extent in world units.
//
// Implementers are behaviour components; since Component's own accessors are not virtual, they
// forward them explicitly:
//
//   platform::SceneObject& gameObject() const override { return Behaviour::gameObject(); }
//   platform::Transform& transform() const override { return Behaviour::transform(); }
namespace platform {
class SceneObject;
class Transform;
} // namespace platform

class ICarousable {
public:
    virtual platform::SceneObject& gameObject() const = 0;
    virtual platform::Transform& transform() const = 0;
    // The largest extent of the object in world units.
    virtual float GetMaximumRadius() const = 0;

protected:
    ICarousable() = default;
    ICarousable(const ICarousable&) = default;
    ICarousable& operator=(const ICarousable&) = default;
    ~ICarousable() = default;
};
