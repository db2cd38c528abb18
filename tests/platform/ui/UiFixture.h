/*
 * Builds a small interface world for tests: a scene with one canvas, a pointer driven by script
 * and the dispatch that turns its presses into clicks. Elements go under that canvas unless a
 * parent is given, and buttons also get an image and a listener that counts their clicks. A tap is
 * given in canvas units, turned into pixels through the main camera and followed by frames in
 * which the dispatch can act. The base set-up has to run first, since the engine and the scene
 * come from it.
 */
#pragma once
// A test world with a canvas, the scripted pointer and the interface dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Screen.h"
#include "support/EngineFixture.h"

namespace ui_test {

class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::AssetDatabase::Get().SetRoot(platform::AssetDatabase::DefaultRoot());
        platform::RegisterRenderTypes();
        platform::RegisterUiTypes();
        // The engine takes ownership; the fixture only keeps plain pointers to the subsystems.
        input_ = &static_cast<platform::ScriptedInput&>(engine().AddSubsystem(std::make_unique<platform::ScriptedInput>()));
        events_ = &static_cast<platform::UIEvents&>(engine().AddSubsystem(std::make_unique<platform::UIEvents>()));
        canvas_ = &scene().CreateObject("UI");
        canvas_->AddComponent<platform::Canvas>();
    }
    // An element of `size` canvas units at `at` from the parent's middle.
    platform::UIRect& Element(const std::string& name, glm::vec2 at, glm::vec2 size, platform::SceneObject* parent = nullptr) {
        auto& o = scene().CreateObject(name, parent ? parent : canvas_);
        auto& r = o.AddComponent<platform::UIRect>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(at);
        return r;
    }
    platform::UIButton& Button(const std::string& name, glm::vec2 at, glm::vec2 size = {300.f, 120.f},
                               platform::SceneObject* parent = nullptr) {
        auto& r = Element(name, at, size, parent);
        r.gameObject().AddComponent<platform::UIImage>();
        auto& b = r.gameObject().AddComponent<platform::UIButton>();
        // Counts are keyed by the button's address, so two buttons of the same name stay apart.
        b.onClick.AddListener([this, &b] { ++clicks_[&b]; });
        return b;
    }
    // A button that was never clicked gets a new entry here and reads as 0.
    int Clicks(const platform::UISelectable& b) { return clicks_[&b]; }

    // A canvas point (units from the canvas's middle) on the screen, in pixels.
    static glm::vec2 Screen(glm::vec2 canvasPoint) {
        // The canvas is taken to lie in the world plane z = 0.
        const glm::vec3 s =
            platform::Camera::Main().WorldToScreenPoint(glm::vec3(canvasPoint * platform::Canvas::WorldPerUnit(), 0.f));
        return {s.x, s.y};
    }
    void Tap(glm::vec2 canvasPoint) {
        input_->Tap(Screen(canvasPoint));
        StepFrames(3);
    }

    platform::ScriptedInput* input_ = nullptr;
    platform::UIEvents* events_ = nullptr;
    platform::SceneObject* canvas_ = nullptr;
    std::map<const platform::UISelectable*, int> clicks_;
};

} // namespace ui_test
