#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace platform {
namespace {
Scene* g_active = nullptr;

std::string_view StripSlashes(std::string_view p) {
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    return p;
}
} // namespace

Scene::Scene() {
    objects_.reserve(256);
    if (!g_active) g_active = this;
}

Scene::~Scene() {
    tearingDown_ = true;
    // Roots first, in creation order; each tree reports OnDisable and OnDestroy.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o->destroyed_ && o->transform().parent() == nullptr) DestroyTree(*o);
    }
    routines_.StopEverything();
    objects_.clear();
    services_.clear();
    if (g_active == this) g_active = nullptr;
}

Scene& Scene::Active() {
    if (!g_active) throw std::logic_error("there is no active scene");
    return *g_active;
}
Scene* Scene::ActivePtr() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

// ---- creation ------------------------------------------------------------------------------------
SceneObject& Scene::NewObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& o = *objects_.back();
    o.creationIndex_ = nextCreationIndex_++;
    if (parent) {
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
    }
    return o;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent && parent->destroyed_) throw MissingObjectError("cannot create an object under a destroyed parent");
    SceneObject& o = NewObject(std::move(name), parent);
    o.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return o;
}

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
        throw TemplateError(v.where, "the field " + m.name + ": " + e.what());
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

void Scene::Awaken(SceneObject& root) {
    // The tree is complete: work out the active states, then run the creation hooks in order.
    std::vector<SceneObject*> order;
    order.push_back(&root);
    for (std::size_t i = 0; i < order.size(); ++i) {
        SceneObject* o = order[i];
        o->constructing_ = false;
        const Transform* p = o->transform_.parent();
        o->activeInHierarchy_ = o->activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
        for (Transform* c : o->transform_.children_) order.push_back(&c->gameObject());
    }
    for (SceneObject* o : order) {
        if (o->destroyed_ || !o->activeInHierarchy_) continue;
        for (std::size_t j = 0; j < o->componentPtrs_.size(); ++j) {
            Component* c = o->componentPtrs_[j];
            if (!c->destroyed_ && !c->created_ && o->activeInHierarchy_) CreateComponent(*c);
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

// ---- hooks -----------------------------------------------------------------------------------------
void Scene::CreateComponent(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    c.EngineCreate();
    c.OnCreate();
    if (!c.destroyed_) UpdateEnabledState(c);
}

void Scene::UpdateEnabledState(Component& c) {
    const bool now = c.created_ && !c.destroyed_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.object_->destroyed_;
    if (now == c.effectivelyEnabled_) return;
    c.effectivelyEnabled_ = now;
    if (now) {
        if (c.isBehaviour_ && !static_cast<Behaviour&>(c).started_) startsPending_ = true;
        c.EngineEnable();
        c.OnEnable();
    } else {
        c.EngineDisable();
        c.OnDisable();
    }
}

void Scene::DestroyComponentNow(Component& c, bool /*fromObject*/) {
    if (c.destroyed_) return;
    if (c.effectivelyEnabled_) {
        c.effectivelyEnabled_ = false;
        c.EngineDisable();
        c.OnDisable();
    }
    routines_.StopAll(c);
    if (c.created_) {
        c.EngineDestroy();
        c.OnDestroy();
    }
    c.destroyed_ = true;
    c.MarkGone();
    pendingRelease_ = true;
}

void Scene::DestroyTree(SceneObject& o) {
    if (o.destroyed_) return;
    o.destroyed_ = true; // no new components or children from here on
    for (std::size_t j = 0; j < o.componentPtrs_.size(); ++j) DestroyComponentNow(*o.componentPtrs_[j], true);
    for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) DestroyTree(o.transform_.children_[i]->gameObject());
    o.activeInHierarchy_ = false;
    o.MarkGone();
    pendingRelease_ = true;
}

void Scene::Destroy(SceneObject& object) { DestroyTree(object); }
void Scene::Destroy(Component& component) { DestroyComponentNow(component, false); }

void Scene::DestroyObject(Object& o) {
    if (auto* so = dynamic_cast<SceneObject*>(&o)) so->scene().Destroy(*so);
    else if (auto* c = dynamic_cast<Component*>(&o)) c->scene().Destroy(*c);
}

SceneObject* Scene::Find(std::string_view path) const {
    path = StripSlashes(path);
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->transform_.parent() != nullptr || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->transform_.parent() == nullptr) out.push_back(o.get());
    return out;
}

// ---- phases ---------------------------------------------------------------------------------------
void Scene::RefreshBehaviourList() {
    behavioursChanged_ = false;
    behaviours_.clear();
    for (const auto& o : objects_) {
        if (o->destroyed_) continue;
        for (Component* c : o->componentPtrs_)
            if (c->isBehaviour_ && !c->destroyed_) behaviours_.push_back(static_cast<Behaviour*>(c));
    }
}

template <class Fn> void Scene::ForEachLiveBehaviour(Fn&& fn) {
    if (behavioursChanged_) RefreshBehaviourList();
    const std::uint64_t serial = ++phaseSerial_;
    // Behaviours added during the pass are born in it and wait for the next one, so the list as it
    // stands at the start is the whole pass; nothing in it is freed before the frame ends.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        const SceneObject* o = b->object_;
        if (o->destroyed_ || !o->activeInHierarchy_ || o->constructing_) continue;
        if (b->destroyed_ || !b->effectivelyEnabled_ || b->bornSerial_ >= serial) continue;
        fn(*b);
    }
}

namespace {
// Runs OnStart first if it has not run yet; false when the behaviour is no longer enabled after it.
inline bool EnsureStarted(Behaviour& b, bool& started) {
    if (started) return true;
    started = true;
    b.OnStart();
    return b.isActiveAndEnabled();
}
} // namespace

void Scene::RunPendingStarts() {
    // Only a behaviour that became enabled before it started can be waiting; one that becomes
    // enabled during this pass raises the flag again.
    if (!startsPending_) return;
    startsPending_ = false;
    ForEachLiveBehaviour([](Behaviour& b) { EnsureStarted(b, b.started_); });
}

void Scene::RunPhysicsStep() {
    ForEachLiveBehaviour([](Behaviour& b) {
        if (EnsureStarted(b, b.started_)) b.OnPhysicsStep();
    });
}

void Scene::RunUpdate() {
    ForEachLiveBehaviour([](Behaviour& b) {
        if (EnsureStarted(b, b.started_)) b.OnUpdate();
    });
}

void Scene::RunLateUpdate() {
    ForEachLiveBehaviour([](Behaviour& b) {
        if (b.started_) b.OnLateUpdate();
    });
}

void Scene::RunApplicationQuit() {
    ForEachLiveBehaviour([](Behaviour& b) { b.OnApplicationQuit(); });
}

void Scene::ReleaseDestroyed() {
    if (!pendingRelease_) return;
    pendingRelease_ = false;
    behavioursChanged_ = true;
    // Components destroyed on live objects.
    for (auto& o : objects_) {
        if (o->destroyed_) continue;
        auto& comps = o->components_;
        bool any = false;
        for (auto& c : comps) any |= c->destroyed_;
        if (!any) continue;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; }),
                    comps.end());
        o->componentPtrs_.clear();
        for (auto& c : comps) o->componentPtrs_.push_back(c.get());
    }
    // Destroyed objects: unlink from live parents, then free.
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* p = o->transform_.parent_;
        if (p && !p->gameObject().destroyed_) o->transform_.DetachFromParent();
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

} // namespace platform
