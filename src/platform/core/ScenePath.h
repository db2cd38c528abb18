#pragma once
// The scene path language, in one place: names separated by '/'; a leading '/' starts at the
// scene's root objects; empty steps and "." stay where they are; ".." goes up one. Transform::Find,
// Scene::Find, the scene file checker and the builder all walk paths through WalkPath.
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/core/SmallVector.h"

namespace platform {

struct ScenePath {
    bool absolute = false; // it started with '/'
    // Names and "..", without "" and "."; views into the text. A path of up to kStepsInPlace steps
    // is parsed without allocating.
    static constexpr std::size_t kStepsInPlace = 8;
    SmallVector<std::string_view, kStepsInPlace> steps;

    static ScenePath Parse(std::string_view path);
};

enum class PathFault {
    None,
    NoChild, // steps[step] names no child of where the walk had got to
    AboveTop, // ".." at steps[step] goes above the top
    Ambiguous, // steps[step] names `matches` children (only when asked for unique steps)
};

template <class Node> struct PathWalk {
    Node node{}; // the target (fault None), else where the walk had got to
    PathFault fault = PathFault::None;
    std::size_t step = 0; // the step at fault
    std::size_t matches = 0; // Ambiguous: how many children share the name
};

// Walks `steps` from `start`. `child(node, name, count)` gives the first child of `node` named
// `name` (or Node{}) and sets `count` to how many there are; `parent(node)` gives the parent, or
// Node{} at the top. ".." goes back along the walk first, then to `parent`. With `unique`, a step
// through two children of one name is a fault rather than a walk through the first.
template <class Node, class Child, class Parent>
PathWalk<Node> WalkPath(Node start, std::span<const std::string_view> steps, Child&& child, Parent&& parent, bool unique = false) {
    PathWalk<Node> w;
    w.node = start;
    SmallVector<Node, ScenePath::kStepsInPlace> back;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string_view step = steps[i];
        w.step = i;
        if (step == "..") {
            Node up{};
            if (!back.empty()) {
                up = back.back();
                back.pop_back();
            } else {
                up = parent(w.node);
            }
            if (!up) {
                w.fault = PathFault::AboveTop;
                return w;
            }
            w.node = up;
            continue;
        }
        std::size_t count = 0;
        Node next = child(w.node, step, count);
        if (unique && count > 1) {
            w.fault = PathFault::Ambiguous;
            w.matches = count;
            return w;
        }
        if (!next) {
            w.fault = PathFault::NoChild;
            return w;
        }
        back.push_back(w.node);
        w.node = next;
    }
    w.step = steps.size();
    return w;
}

} // namespace platform
