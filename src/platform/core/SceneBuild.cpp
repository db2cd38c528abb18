// The build stage of scenes and templates: objects created from their descriptions, the
// described values applied through reflection (a value a member refuses becomes a TemplateError
// at the value's place), references resolved by path and event bindings made; then the creation
// hooks run (Scene::Awaken).
#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace platform {

void Scene::BuildTree(const ObjectDesc& d, SceneObject* parent, std::vector<SceneObject*>& built) {
    SceneObject& o = NewObject(d.name, parent);
    o.constructing_ = true;
    o.activeSelf_ = d.active;
    o.activeInHierarchy_ = false;
    o.transform_.localPosition_ = d.position;
    o.transform_.localRotation_ = glm::normalize(d.rotation);
    o.transform_.localScale_ = d.scale;
    built.push_back(&o);
    for (const ComponentDesc& cd : d.components) {
        if (!cd.type || !cd.type->createComponent)
            throw TemplateError(cd.where, "the type " + (cd.type ? cd.type->name : std::string("?")) +
                                              " is not a component that can be added");
        Component& c = o.AddComponent(*cd.type);
        c.enabled_ = cd.enabled;
    }
    for (const ObjectDesc& cd : d.children) BuildTree(cd, &o, built);
}

void Scene::ApplyFields(const ObjectDesc& d, SceneObject& o, SceneObject* templateRoot) {
    // Components of the description in order; a required component added on the way may sit
    // between them, so match each description to the next component of its type.
    std::size_t next = 0;
    for (const ComponentDesc& cd : d.components) {
        Component* c = nullptr;
        for (; next < o.componentPtrs_.size(); ++next) {
            if (&o.componentPtrs_[next]->GetType() == cd.type) {
                c = o.componentPtrs_[next++];
                break;
            }
        }
        if (!c) throw TemplateError(cd.where, "internal: the component " + cd.type->name + " was not built");
        Instance inst = InstanceOf(*c);
        for (const FieldDesc& f : cd.fields) ApplyMember(*f.member, inst, *f.value, templateRoot);
    }
    const auto& kids = o.transform_.children_;
    for (std::size_t i = 0; i < d.children.size() && i < kids.size(); ++i)
        ApplyFields(d.children[i], kids[i]->gameObject(), templateRoot);
}

Object* Scene::ResolveObjectPath(const ValueDesc& v, const TypeInfo& wanted, SceneObject* templateRoot) {
    SceneObject* target = nullptr;
    if (!v.path.empty() && v.path.front() == '/') {
        target = Find(v.path);
    } else if (templateRoot) {
        Transform* t = templateRoot->transform_.Find(v.path);
        target = t ? &t->gameObject() : nullptr;
    } else {
        target = Find(v.path);
    }
    if (!target) throw TemplateError(v.where, "the path '" + v.path + "' names no object");
    const TypeInfo& objType = TypeOf<SceneObject>();
    const TypeInfo* want = v.componentType ? v.componentType : &wanted;
    if (want == &objType || want == &TypeOf<Object>()) return target;
    for (Component* c : target->componentPtrs_)
        if (!c->destroyed_ && want->IsAssignableFrom(c->GetType())) return c;
    throw TemplateError(v.where, "the object '" + v.path + "' has no component of type " + want->name);
}

void Scene::AddBindings(EventBase& ev, const ValueDesc& v, SceneObject* templateRoot) {
    const std::size_t eventArgs = ev.ArgumentTypes().size();
    for (const BindingDesc& b : v.bindings) {
        if (SkipsPath(b.path)) continue;
        ValueDesc pathDesc = ValueDesc::PathTo(b.path);
        pathDesc.where = b.where;
        pathDesc.componentType = b.componentType;
        Object* target = ResolveObjectPath(pathDesc, b.componentType ? *b.componentType : TypeOf<SceneObject>(),
                                           templateRoot);
        const TypeInfo& tt = target->GetType();
        const MemberInfo* m = nullptr;
        if (b.argument) {
            m = tt.FindMethod(b.method, 1);
        } else {
            m = tt.FindMethod(b.method, eventArgs);
            if (!m && eventArgs > 0) m = tt.FindMethod(b.method, 0);
        }
        if (!m)
            throw TemplateError(b.where, "the type " + tt.name + " has no method '" + b.method + "' taking " +
                                             std::to_string(b.argument ? 1 : eventArgs) + " argument(s)");
        EventBase::Binding binding;
        binding.target = Ref<Object>(target);
        binding.instance = InstanceOf(*target);
        binding.method = m;
        binding.argument = b.argument;
        ev.AddBinding(std::move(binding));
    }
}

void Scene::ApplyMember(const MemberInfo& m, Instance inst, const ValueDesc& v, SceneObject* templateRoot) {
    try {
        switch (v.kind) {
        case ValueDesc::Kind::Constant: m.Set(inst, v.constant); return;
        case ValueDesc::Kind::ObjectPath: {
            if (SkipsPath(v.path)) return;
            const TypeInfo& declared = *m.declaredType;
            if (declared.kind != TypeKind::ObjectRef)
                throw TemplateError(v.where, "the field " + m.name + " of type " + declared.name + " does not take a reference");
            Object* o = ResolveObjectPath(v, *declared.element, templateRoot);
            Value r = declared.refFromObject(o);
            if (r.empty()) throw TemplateError(v.where, "the object '" + v.path + "' is not a " + declared.element->name);
            m.Set(inst, r);
            return;
        }
        default: {
            Value ref = m.Get(inst);
            if (!ref.isReference())
                throw TemplateError(v.where, "the field " + m.name + " cannot be filled in place");
            ApplyValue(*m.declaredType, ref.Address(), v, templateRoot);
            return;
        }
        }
    } catch (const ValueError& e) {
        throw TemplateError(v.where, "the field '" + m.name + "' of " + (inst.type ? inst.type : m.declaringType)->name + ": " + e.what());
    }
}

void Scene::ApplyValue(const TypeInfo& type, void* dst, const ValueDesc& v, SceneObject* templateRoot) {
    switch (v.kind) {
    case ValueDesc::Kind::Constant:
        if (!type.assign) throw TemplateError(v.where, "a value of type " + type.name + " cannot be assigned");
        try {
            type.assign(dst, v.constant);
        } catch (const ValueError& e) {
            throw TemplateError(v.where, e.what());
        }
        return;
    case ValueDesc::Kind::ObjectPath: {
        if (SkipsPath(v.path)) return;
        if (type.kind != TypeKind::ObjectRef || !type.assign)
            throw TemplateError(v.where, "a value of type " + type.name + " is not a reference");
        Object* o = ResolveObjectPath(v, *type.element, templateRoot);
        Value r = type.refFromObject(o);
        if (r.empty()) throw TemplateError(v.where, "the object '" + v.path + "' is not a " + type.element->name);
        type.assign(dst, r);
        return;
    }
    case ValueDesc::Kind::List: {
        if (type.kind != TypeKind::List || !type.listResize)
            throw TemplateError(v.where, "a value of type " + type.name + " is not a list");
        type.listResize(dst, v.items.size());
        for (std::size_t i = 0; i < v.items.size(); ++i)
            ApplyValue(*type.element, type.listAt(dst, i), v.items[i], templateRoot);
        return;
    }
    case ValueDesc::Kind::Struct: {
        Instance inst{dst, &type};
        for (const FieldDesc& f : v.fields) ApplyMember(*f.member, inst, *f.value, templateRoot);
        return;
    }
    case ValueDesc::Kind::Bindings: {
        auto* ev = static_cast<EventBase*>(type.UpcastTo(dst, TypeOf<EventBase>()));
        if (!ev) throw TemplateError(v.where, "a value of type " + type.name + " is not an event");
        AddBindings(*ev, v, templateRoot);
        return;
    }
    }
}

SceneObject& Scene::Clone(const ObjectTemplate& t, const glm::vec3& position, const glm::quat& rotation,
                          SceneObject* parent) {
    if (parent && parent->destroyed_) throw MissingObjectError("cannot clone under a destroyed parent");
    std::vector<SceneObject*> built;
    BuildTree(t.root, parent, built);
    SceneObject& root = *built.front();
    root.transform_.SetPosition(position);
    root.transform_.SetRotation(rotation);
    ApplyFields(t.root, root, &root);
    Awaken(root);
    return root;
}

SceneObject& Scene::Clone(const ObjectTemplate& t, SceneObject* parent) {
    if (parent && parent->destroyed_) throw MissingObjectError("cannot clone under a destroyed parent");
    std::vector<SceneObject*> built;
    BuildTree(t.root, parent, built);
    SceneObject& root = *built.front();
    ApplyFields(t.root, root, &root);
    Awaken(root);
    return root;
}

void Scene::TryBuild(const ObjectTemplate& t) {
    Scene* const active = ActivePtr();
    Scene scratch;
    SetActive(active); // the scratch scene never becomes the one the game reaches
    scratch.trial_ = true;
    std::vector<SceneObject*> built;
    scratch.BuildTree(t.root, nullptr, built);
    scratch.ApplyFields(t.root, *built.front(), built.front());
    // The scratch scene goes with its objects; none was created, so no hook runs.
}

std::vector<SceneObject*> Scene::Instantiate(std::span<const ObjectDesc> roots) {
    std::vector<SceneObject*> built, rootObjects;
    for (const ObjectDesc& d : roots) {
        const std::size_t first = built.size();
        BuildTree(d, nullptr, built);
        rootObjects.push_back(built[first]);
    }
    for (std::size_t i = 0; i < roots.size(); ++i) ApplyFields(roots[i], *rootObjects[i], nullptr);
    for (SceneObject* r : rootObjects) Awaken(*r);
    return rootObjects;
}

} // namespace platform
