#pragma once
// The scene path language, in one place: names separated by '/'; a leading '/' starts at the
// scene's root objects; empty steps and "." stay where they are; ".." goes up one. Transform::Find,
// Scene::Find, the scene file checker and the builder all walk paths through WalkPath.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// A list that keeps its first N items in place and moves to the heap only beyond them: paths are
// walked while clones are made, and the paths of the game's scenes are short.
template <class T, std::size_t N> class PathList {
public:
    PathList() = default;
    PathList(const PathList& o) { for (const T& v : o) push_back(v); }
    PathList& operator=(const PathList& o) {
        if (this != &o) {
            clear();
            for (const T& v : o) push_back(v);
        }
        return *this;
    }

    void push_back(const T& v) {
        if (heap_.empty() && size_ < N) {
            local_[size_++] = v;
            return;
        }
        if (heap_.empty()) heap_.assign(local_, local_ + size_);
        heap_.push_back(v);
        ++size_;
    }
    void pop_back() {
        --size_;
        if (!heap_.empty()) heap_.pop_back();
    }
    void clear() {
        size_ = 0;
        heap_.clear();
    }
    const T* data() const { return heap_.empty() ? local_ : heap_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[size_ - 1]; }
    operator std::span<const T>() const { return {data(), size_}; }

private:
    T local_[N]{};
    std::vector<T> heap_; // all items, once there are more than N
    std::size_t size_ = 0;
};

struct ScenePath {
    bool absolute = false;                  // it started with '/'
    PathList<std::string_view, 16> steps; // names and "..", without "" and "."; views into the text

    static ScenePath Parse(std::string_view path);
};

enum class PathFault {
    None,
    NoChild,   // steps[step] names no child of where the walk had got to
    AboveTop,  // ".." at steps[step] goes above the top
    Ambiguous, // steps[step] names `matches` children (only when asked for unique steps)
};

template <class Node> struct PathWalk {
    Node node{};            // the target (fault None), else where the walk had got to
    PathFault fault = PathFault::None;
    std::size_t step = 0;   // the step at fault
    std::size_t matches = 0; // Ambiguous: how many children share the name
};

// Walks `steps` from `start`. `child(node, name, count)` gives the first child of `node` named
// `name` (or Node{}) and sets `count` to how many there are; `parent(node)` gives the parent, or
// Node{} at the top. ".." goes back along the walk first, then to `parent`. With `unique`, a step
// through two children of one name is a fault rather than a walk through the first.
template <class Node, class Child, class Parent>
PathWalk<Node> WalkPath(Node start, std::span<const std::string_view> steps, Child&& child, Parent&& parent,
                        bool unique = false) {
    PathWalk<Node> w;
    w.node = start;
    PathList<Node, 16> back;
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
