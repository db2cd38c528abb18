#pragma once
// The press and release record that both pointer trackers keep per button or finger: when and
// where the last press and release happened, and what follows from them.
#include <glm/vec2.hpp>

class PointerPress {
public:
    // Below this path length a press and its release are a click; from it on, a drag.
    static constexpr double kDragDistance = 0.2;

    bool IsDown() const { return isDown; }
    void SetIsDown(bool v) { isDown = v; }
    // Seconds of scaled time.
    float TimeDown() const { return timeDown; }
    void SetTimeDown(float v) { timeDown = v; }
    float TimeUp() const { return timeUp; }
    void SetTimeUp(float v) { timeUp = v; }
    // World units.
    glm::vec2 PositionDown() const { return positionDown; }
    void SetPositionDown(glm::vec2 v) { positionDown = v; }
    glm::vec2 PositionUp() const { return positionUp; }
    void SetPositionUp(glm::vec2 v) { positionUp = v; }

    // How long the press has lasted (until now while held, until the release afterwards).
    float TimeHeld() const;
    // The world pointer position now.
    glm::vec2 Position() const;
    // From the press to the pointer now while held, to the release afterwards.
    glm::vec2 Path() const;
    bool IsDrag() const;
    bool IsClick() const;

    // Records a press / a release at the current scaled time and pointer position.
    void Down();
    void Up();

    // The platform's pointer in world coordinates (depth 0), reduced to x and y.
    static glm::vec2 WorldPointerPosition();

private:
    bool isDown = false;
    float timeDown = 0.f;
    float timeUp = 0.f;
    glm::vec2 positionDown{0.f, 0.f};
    glm::vec2 positionUp{0.f, 0.f};
};

// Describes the record's properties on a class derived from it, in their order.
#define ZINTOR_DESCRIBE_POINTER_PRESS(t, Class)                                                                                  \
    (t).Property("IsDown", &Class::IsDown, &Class::SetIsDown)                                                                    \
        .Property("TimeDown", &Class::TimeDown, &Class::SetTimeDown)                                                             \
        .Property("TimeUp", &Class::TimeUp, &Class::SetTimeUp)                                                                   \
        .Property("PositionDown", &Class::PositionDown, &Class::SetPositionDown)                                                 \
        .Property("PositionUp", &Class::PositionUp, &Class::SetPositionUp)                                                       \
        .Property("TimeHeld", &Class::TimeHeld)                                                                                  \
        .Property("Position", &Class::Position)                                                                                  \
        .Property("Path", &Class::Path)                                                                                          \
        .Method("IsDrag", static_cast<bool (Class::*)() const>(&Class::IsDrag))                                                  \
        .Method("IsClick", static_cast<bool (Class::*)() const>(&Class::IsClick))                                                \
        .Method("Down", static_cast<void (Class::*)()>(&Class::Down))                                                            \
        .Method("Up", static_cast<void (Class::*)()>(&Class::Up))
