/*
 * Keeps a scene node's component lists and its active state in step, running component hooks
 * through the scene as either changes. Both ways to add a component end in Attach, which first
 * adds the required types, then lists the new component and has the scene create it if the object
 * is active. SetActive and a change of parent both lead to RefreshActive, which works down the
 * tree. While constructing_ is set, neither creation nor refreshing starts here; a destroyed
 * object refuses components and ignores activation.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    // Components first (they may still look at the object), newest first.
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::DescribeType(TypeBuilder<SceneObject>& t) {
    t.Base<Object>().Module(TypeModule::Platform);
    t.Property<const std::string&>("name", &SceneObject::name, nullptr);
    t.Property<bool>("activeSelf", &SceneObject::activeSelf, &SceneObject::SetActive);
    t.Method("SetActive", &SceneObject::SetActive);
}

std::string SceneObject::Path() const {
    std::string p;
    // Each pass puts one more ancestor in front: for C under B under A the text grows as "/C",
    // "/B/C", "/A/B/C".
    for (const Transform* t = &transform_; t; t = t->parent()) p = "/" + t->gameObject().name() + p;
    return p;
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.createComponent) throw std::invalid_argument("the type " + type.name + " is not a component that can be added");
    Component* spare = TakeSpareComponent(type);
    return Attach(std::unique_ptr<Component>(spare ? spare : type.createComponent()), type);
}

Component* SceneObject::TakeSpareComponent(const TypeInfo& type) {
    if (destroyed_) return nullptr; // Attach refuses it
    return scene_->TakeSpareComponent(type);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    if (destroyed_) throw MissingObjectError("cannot add a component to the destroyed object " + name_);
    // Required components go in before this one is listed, so they are created earlier and, as the
    // destructor runs backwards, destroyed later. Requirements must not form a cycle.
    AddRequired(type);
    Component* raw = c.get();
    raw->object_ = this;
    raw->bornSerial_ = scene_->phaseSerial_;
    raw->hooks_ = type.hooks;
    components_.push_back(std::move(c));
    componentPtrs_.push_back(raw);
    if (raw->isBehaviour_) scene_->NoteBehavioursChanged();
    // Last, because creation hooks may look the component up on its object.
    if (!constructing_ && activeInHierarchy_) scene_->CreateComponent(*raw);
    return *raw;
}

void SceneObject::AddRequired(const TypeInfo& type) {
    // A type requires what it declares and what its bases declare, bases first.
    for (const TypeInfo::BaseLink& b : type.bases) AddRequired(*b.type);
    // The list is searched afresh for each requirement, so a component just added for a base or an
    // earlier requirement is not added twice.
    for (const TypeInfo* req : type.requiredComponents) {
        bool present = false;
        for (Component* have : componentPtrs_)
            if (!have->destroyed_ && req->IsAssignableFrom(have->GetType())) present = true;
        if (!present) AddComponent(*req);
    }
}

void SceneObject::SetActive(bool active) {
    if (destroyed_) return;
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!constructing_) RefreshActive();
}

void SceneObject::OnParentChanged() {
    if (!constructing_ && !destroyed_) RefreshActive();
}

void SceneObject::RefreshActive() {
    const Transform* p = transform_.parent();
    const bool now = activeSelf_ && (p == nullptr || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // By index, since a hook may add components and move the vector's storage.
    for (std::size_t i = 0; i < componentPtrs_.size(); ++i) {
        Component* c = componentPtrs_[i];
        if (c->destroyed_) continue;
        if (now && !c->created_) scene_->CreateComponent(*c);
        else scene_->UpdateEnabledState(*c);
        if (!now) scene_->routines_.StopAll(*c);
        // If a hook switches the object off during activation, the nested call has handled
        // components and children with the new value; going on here would apply the old one over
        // it.
        if (destroyed_ || activeInHierarchy_ != now) return; // a hook changed things: it has refreshed already
    }
    const auto& kids = transform_.children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SceneObject& k = kids[i]->gameObject();
        if (!k.destroyed_) k.RefreshActive();
        if (destroyed_ || activeInHierarchy_ != now) return;
    }
}

bool SceneObject::HearsContacts() const {
    constexpr std::uint8_t kContactHooks = kTriggerEnterHook | kTriggerStayHook | kTriggerExitHook;
    for (const Component* c : componentPtrs_)
        if (c->isBehaviour_ && (c->hooks_ & kContactHooks) && !c->destroyed_) return true;
    return false;
}

} // namespace platform
