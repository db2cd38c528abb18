/*
 * Walks the parsed descriptions of a template or a scene file and checks that every object path in
 * them leads to exactly one object, which has the component the reference needs. The two functions
 * at the end fill a PathContext, which says where paths start, and hand it down unchanged:
 * CheckReferences goes through the objects, CheckValue through nested values, and CheckTarget
 * resolves one path. The checker keeps no state of its own and changes neither descriptions nor
 * scene. A bad path goes to Fail with its place in the source, and the code after each such call
 * relies on Fail not returning.
 */
#include "platform/scene/detail/SceneCheck.h"

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScenePath.h"
#include "platform/core/Transform.h"
#include "platform/scene/detail/SceneText.h"

namespace platform::scene_detail {
namespace {

class ReferenceChecker {
public:
    // Where relative paths start: a template's root, or the roots of a scene file (plus the
    // objects already in the scene it loads into).
    struct PathContext {
        // When set, it selects template rules: paths start at this object, and roots and scene are
        // not looked at.
        const ObjectDesc* templateRoot = nullptr;
        std::span<const ObjectDesc> roots;
        // May be null; then only the described roots can be the start of a path.
        const Scene* scene = nullptr;
    };

    // The object itself is not passed on to CheckValue, because a path starts at the context's
    // root and not at the object that holds the reference.
    void CheckReferences(const ObjectDesc& o, const PathContext& ctx) const {
        for (const ComponentDesc& c : o.components)
            for (const FieldDesc& f : c.fields) CheckValue(*f.member->declaredType, *f.value, ctx);
        for (const ObjectDesc& child : o.children) CheckReferences(child, ctx);
    }

    void CheckValue(const TypeInfo& type, const ValueDesc& v, const PathContext& ctx) const {
        switch (v.kind) {
        case ValueDesc::Kind::Constant: return;
        case ValueDesc::Kind::ObjectPath:
            // A component type given with the path wins over the type the field points to.
            CheckTarget(v.path, v.componentType ? *v.componentType : *type.element, v.where, ctx);
            return;
        case ValueDesc::Kind::List:
            for (const ValueDesc& item : v.items) CheckValue(*type.element, item, ctx);
            return;
        case ValueDesc::Kind::Struct:
            for (const FieldDesc& f : v.fields) CheckValue(*f.member->declaredType, *f.value, ctx);
            return;
        case ValueDesc::Kind::Bindings:
            // A binding without a component type asks for SceneObject, which any object satisfies,
            // so only its path is checked.
            for (const BindingDesc& b : v.bindings)
                CheckTarget(b.path, b.componentType ? *b.componentType : TypeOf<SceneObject>(), b.where, ctx);
            return;
        }
    }

    static std::string Lines(const std::vector<SourceLocation>& at) {
        std::vector<std::string> s;
        for (const SourceLocation& l : at) s.push_back(std::to_string(l.line) + ":" + std::to_string(l.column));
        return JoinNames(s, "and");
    }

    // The objects named `name` among `among`, with their places.
    static std::vector<SourceLocation> Named(std::span<const ObjectDesc> among, std::string_view name, const ObjectDesc*& first) {
        // Collects every match instead of stopping at the first, since callers need the count to
        // detect ambiguity and the places to report it.
        std::vector<SourceLocation> at;
        first = nullptr;
        for (const ObjectDesc& d : among)
            if (d.name == name) {
                if (!first) first = &d;
                at.push_back(d.where);
            }
        return at;
    }

    void CheckTarget(const std::string& path, const TypeInfo& want, const SourceLocation& where, const PathContext& ctx) const {
        if (ctx.templateRoot && !path.empty() && path.front() == '/') return; // the scene's, at clone time
        const ScenePath parsed = ScenePath::Parse(path);
        // The span borrows from parsed, so parsed has to stay a named local until the walk is
        // over.
        std::span<const std::string_view> steps(parsed.steps);
        const ObjectDesc* start = nullptr;
        const SceneObject* liveStart = nullptr;
        std::string walked; // "/UI/Overlay" in a scene, "Arm/Hand" in a template
        if (ctx.templateRoot) {
            start = ctx.templateRoot;
        } else {
            if (steps.empty()) Fail(where, "an empty path names no object (scene paths start at a root object)");
            const std::string_view name = steps.front();
            std::size_t liveCount = 0;
            if (ctx.scene)
                for (SceneObject* r : ctx.scene->Roots())
                    if (r->name() == name) {
                        ++liveCount;
                        liveStart = r;
                    }
            const std::vector<SourceLocation> at = Named(ctx.roots, name, start);
            // Described and live roots share one set of names. With one "UI" in the file and one
            // already in the scene the sum is 1 + 1 = 2, so "/UI/Overlay" is refused; the message
            // then mentions only the live one, as line numbers are added from two described
            // matches up.
            if (at.size() + liveCount > 1) {
                std::string msg = "the path " + Quote(path) + " is ambiguous: " + std::to_string(at.size() + liveCount) +
                    " objects named " + Quote(name) + " at the top of the scene";
                if (at.size() > 1) msg += " (at lines " + Lines(at) + ")";
                if (liveCount > 0) msg += " (" + std::to_string(liveCount) + " already in the scene)";
                Fail(where, msg + "; give them different names");
            }
            if (start) liveStart = nullptr;
            // Past this check exactly one of start and liveStart is set, and that decides which of
            // the two walks below runs.
            if (!start && !liveStart)
                Fail(where, "the path " + Quote(path) + " names no object: there is no root object named " + Quote(name));
            walked = "/" + std::string(name);
            // The root's name is used up by finding the root. For "/UI/Overlay", walked becomes
            // "/UI" and only "Overlay" is left to walk.
            steps = steps.subspan(1);
        }
        // Where the walk had got to before step i, for messages.
        const auto here = [&](std::size_t i) {
            // With walked "/UI" and steps "Overlay", "Title", here(1) gives "/UI/Overlay". In a
            // template walked is empty, so here(1) gives the first step without a leading slash
            // and here(0) names the template's root.
            std::string w = walked;
            for (std::size_t j = 0; j < i; ++j) w += (w.empty() ? "" : "/") + std::string(steps[j]);
            return w.empty() ? std::string("the template's root") : Quote(w);
        };
        const auto fail = [&](PathFault fault, std::size_t step, std::size_t matches, const std::string& detail) {
            // The step may lie past the end of the steps, so the name falls back to empty instead
            // of indexing out of range.
            const std::string name(step < steps.size() ? steps[step] : std::string_view());
            if (fault == PathFault::AboveTop)
                Fail(where, "the path " + Quote(path) + " names no object: '..' goes above " + here(step));
            if (fault == PathFault::Ambiguous)
                Fail(where,
                     "the path " + Quote(path) + " is ambiguous: " + std::to_string(matches) + " objects named " + Quote(name) +
                         " under " + here(step) + detail + "; give them different names");
            Fail(where, "the path " + Quote(path) + " names no object: " + here(step) + " has no child named " + Quote(name));
        };
        const ObjectDesc* target = nullptr;
        const SceneObject* live = nullptr;
        std::vector<SourceLocation> ambiguousAt;
        if (start) {
            const PathWalk<const ObjectDesc*> w = WalkPath<const ObjectDesc*>(
                start, steps,
                [&](const ObjectDesc* d, std::string_view name, std::size_t& count) {
                    const ObjectDesc* first = nullptr;
                    // Overwritten at each lookup, so after the walk it holds the places of the
                    // last name looked up, which the ambiguity message lists.
                    ambiguousAt = Named(d->children, name, first);
                    count = ambiguousAt.size();
                    return first;
                },
                [](const ObjectDesc*) -> const ObjectDesc* { return nullptr; }, true);
            if (w.fault != PathFault::None) fail(w.fault, w.step, w.matches, " (at lines " + Lines(ambiguousAt) + ")");
            target = w.node;
        } else {
            const PathWalk<const SceneObject*> w = WalkPath<const SceneObject*>(
                liveStart, steps,
                [](const SceneObject* o, std::string_view name, std::size_t& count) {
                    const SceneObject* first = nullptr;
                    for (const Transform* c : o->transform().children())
                        if (c->gameObject().IsAlive() && c->gameObject().name() == name) {
                            first = first ? first : &c->gameObject();
                            ++count;
                        }
                    return first;
                },
                [](const SceneObject*) -> const SceneObject* { return nullptr; }, true);
            if (w.fault != PathFault::None) fail(w.fault, w.step, w.matches, " (already in the scene)");
            live = w.node;
        }
        // Any object will do for these two types, so reaching it is enough. Types are compared by
        // address, which relies on one TypeInfo per type.
        if (&want == &TypeOf<SceneObject>() || &want == &TypeOf<Object>()) return;
        std::vector<std::string> names;
        if (target) {
            // A described object has no live components to ask, so the check runs on the types
            // BuiltComponents lists for it. A component of a derived type satisfies a reference to
            // its base.
            for (const TypeInfo* t : BuiltComponents(*target)) {
                if (want.IsAssignableFrom(*t)) return;
                names.push_back(t->name);
            }
        } else {
            for (const Component* c : live->components()) {
                if (c->IsAlive() && want.IsAssignableFrom(c->GetType())) return;
                names.push_back(c->GetType().name);
            }
        }
        // An empty path gets this far only in a template, where it means the root itself.
        Fail(where,
             "the object " + (path.empty() ? std::string("at the template's root") : Quote(path)) + " has no " + want.name +
                 " component" +
                 (names.empty() ? std::string(" (it has no components)") : " (it has " + JoinNames(names, "and") + ")"));
    }
};

} // namespace

void CheckTemplateReferences(const ObjectDesc& root) {
    ReferenceChecker::PathContext ctx;
    ctx.templateRoot = &root;
    ReferenceChecker().CheckReferences(root, ctx);
}

void CheckSceneReferences(std::span<const ObjectDesc> roots, const Scene* scene) {
    ReferenceChecker::PathContext ctx;
    ctx.roots = roots;
    ctx.scene = scene;
    // Each root is checked against the whole list, so a reference may point to a root that comes
    // later in the file.
    for (const ObjectDesc& r : roots) ReferenceChecker().CheckReferences(r, ctx);
}

} // namespace platform::scene_detail
