// The build stage of scenes and templates: objects created from their descriptions, the
// described values applied through reflection (a value a member refuses becomes a TemplateError
// at the value's place), references resolved by path and event bindings made; then the creation
// hooks run (Scene::Awaken).
#include <type_traits>

#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {
// Constants all through: nothing in it resolves against the object it is applied to.
bool OnlyPlainValues(const ValueDesc& v) {
    switch (v.kind) {
    case ValueDesc::Kind::Constant: return true;
    case ValueDesc::Kind::List:
        for (const ValueDesc& item : v.items)
            if (!OnlyPlainValues(item)) return false;
        return true;
    case ValueDesc::Kind::Struct:
        for (const FieldDesc& f : v.fields)
            if (!f.value || !OnlyPlainValues(*f.value)) return false;
        return true;
    default: return false;
    }
}

// Hands `use` a reference to `o` as a value of the reference type `t`, made on the stack (nothing
// allocates); a TemplateError at the path's place when the object is not of the type referred to.
template <class Use> void WithRefTo(const TypeInfo& t, Object* o, const ValueDesc& v, Use&& use) {
    const auto call = [](void* c, const Value& r) { (*static_cast<std::remove_reference_t<Use>*>(c))(r); };
    if (!t.withRefTo(o, call, &use)) throw TemplateError(v.where, "the object '" + v.path + "' is not a " + t.element->name);
}
} // namespace

void Scene::BuildTree(const ObjectDesc& d, SceneObject* parent, std::vector<SceneObject*>& built) {
    SceneObject& o = NewObject(d.name, parent);
    o.constructing_ = true;
    o.activeSelf_ = d.active;
    o.activeInHierarchy_ = false;
    o.transform_.localPosition_ = d.position;
    o.transform_.localRotation_ = glm::normalize(d.rotation);
    o.transform_.localScale_ = d.scale;
    built.push_back(&o);
    for (std::size_t k = 0; k < d.components.size(); ++k) {
        const ComponentDesc& cd = d.components[k];
        if (!cd.type || !cd.type->createComponent)
            throw TemplateError(
                cd.where, "the type " + (cd.type ? cd.type->name : std::string("?")) + " is not a component that can be added");
        Component& c = o.AddComponent(*cd.type);
        c.enabled_ = cd.enabled;
        c.descIndex_ = static_cast<int>(k);
    }
    o.builtComponents_ = static_cast<std::uint32_t>(o.components_.size());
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
        Object* target = ResolveObjectPath(pathDesc, b.componentType ? *b.componentType : TypeOf<SceneObject>(), templateRoot);
        const TypeInfo& tt = target->GetType();
        const MemberInfo* m = nullptr;
        if (b.argument) {
            m = tt.FindMethod(b.method, 1);
        } else {
            m = tt.FindMethod(b.method, eventArgs);
            if (!m && eventArgs > 0) m = tt.FindMethod(b.method, 0);
        }
        if (!m)
            throw TemplateError(b.where,
                                "the type " + tt.name + " has no method '" + b.method + "' taking " +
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
            WithRefTo(declared, o, v, [&](const Value& r) { m.Set(inst, r); });
            return;
        }
        default: {
            Value ref = m.Get(inst);
            if (!ref.isReference()) throw TemplateError(v.where, "the field " + m.name + " cannot be filled in place");
            ApplyValue(*m.declaredType, ref.Address(), v, templateRoot);
            return;
        }
        }
    } catch (const ValueError& e) {
        throw TemplateError(v.where,
                            "the field '" + m.name + "' of " + (inst.type ? inst.type : m.declaringType)->name + ": " + e.what());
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
        WithRefTo(type, o, v, [&](const Value& r) { type.assign(dst, r); });
        return;
    }
    case ValueDesc::Kind::List: {
        if (type.kind != TypeKind::List || !type.listResize)
            throw TemplateError(v.where, "a value of type " + type.name + " is not a list");
        if (type.Is(TypeFlag::SharedItems)) {
            if (v.sharedItems.empty()) {
                if (!OnlyPlainValues(v))
                    throw TemplateError(v.where,
                                        "a " + type.name +
                                            " is shared by every clone, so it holds plain values only, "
                                            "not references or bindings");
                Value made = type.makeDefault();
                FillList(type, made.Address(), v, templateRoot);
                v.sharedItems = std::move(made);
            }
            type.assign(dst, v.sharedItems);
            return;
        }
        FillList(type, dst, v, templateRoot);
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

void Scene::FillList(const TypeInfo& type, void* dst, const ValueDesc& v, SceneObject* templateRoot) {
    type.listResize(dst, v.items.size());
    for (std::size_t i = 0; i < v.items.size(); ++i) ApplyValue(*type.element, type.listAt(dst, i), v.items[i], templateRoot);
}

SceneObject& Scene::Clone(const ObjectTemplate& t, const glm::vec3& position, const glm::quat& rotation, SceneObject* parent) {
    return CloneTree(t, parent, &position, &rotation);
}

SceneObject& Scene::Clone(const ObjectTemplate& t, SceneObject* parent) { return CloneTree(t, parent, nullptr, nullptr); }

SceneObject& Scene::CloneTree(const ObjectTemplate& t, SceneObject* parent, const glm::vec3* position, const glm::quat* rotation) {
    if (parent && parent->destroyed_) throw MissingObjectError("cannot clone under a destroyed parent");
    SceneObject* made = ReuseTree(t, parent);
    if (!made) {
        const std::size_t first = built_.size();
        struct Trim {
            std::vector<SceneObject*>& list;
            std::size_t size;
            ~Trim() { list.resize(size); }
        } trim{built_, first};
        BuildTree(t.root, parent, built_);
        made = built_[first];
        MarkClone(t, std::span(built_).subspan(first));
        if (!trial_) MadeOne(ShelfOf(t), made->treeSize_);
    }
    SceneObject& root = *made;
    if (position) root.transform_.SetPosition(*position);
    if (rotation) root.transform_.SetRotation(*rotation);
    ApplyFields(t.root, root, &root);
    Awaken(root);
    return root;
}

Scene::TemplateShelf& Scene::ShelfOf(const ObjectTemplate& t) {
    for (TemplateShelf& s : shelves_)
        if (s.source == &t) return s;
    shelves_.push_back(TemplateShelf{&t, {}, 0, 0, {}});
    return shelves_.back();
}

void Scene::Reserve(const ObjectTemplate& t, std::size_t trees) {
    if (trial_ || tearingDown_) return;
    TemplateShelf& shelf = ShelfOf(t);
    while (shelf.made < trees) {
        // Built the way a clone builds it, then released at once without ever waking.
        const std::size_t first = objects_.size();
        std::vector<SceneObject*> built;
        BuildTree(t.root, nullptr, built);
        // Making the tree over gives each object and component a new life token while Refs may
        // still hold the old ones: tokens for one such time are made now.
        std::size_t tokens = 0;
        for (const SceneObject* o : built) tokens += 1 + o->componentPtrs_.size();
        LifeToken::Stock(tokens);
        MarkClone(t, built);
        for (SceneObject* o : built) {
            o->destroyed_ = true;
            o->constructing_ = false;
            for (Component* c : o->componentPtrs_) {
                c->destroyed_ = true;
                c->MarkGone();
            }
            o->MarkGone();
        }
        NoteBehavioursChanged();
        MadeOne(shelf, built.size());
        Shelve(shelf, first, built.size());
        objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(first), objects_.end());
    }
}

void Scene::MarkClone(const ObjectTemplate& t, std::span<SceneObject* const> tree) {
    SceneObject* root = tree.front();
    root->clonedFrom_ = &t;
    root->treeSize_ = static_cast<std::uint32_t>(tree.size());
    for (std::size_t k = 0; k < tree.size(); ++k) {
        tree[k]->cloneRoot_ = root;
        tree[k]->treeIndex_ = static_cast<std::uint32_t>(k);
    }
}

void Scene::MadeOne(TemplateShelf& shelf, std::size_t objects) {
    // Room on the shelf for every tree there is, taken now while building allocates anyway, so
    // that releasing one later does not.
    ++shelf.made;
    while (shelf.trees.size() < shelf.made) shelf.trees.emplace_back();
    for (SpareTree& spare : shelf.trees) spare.objects.reserve(objects);
    if (objects > 1) shelf.loose.reserve(shelf.made * (objects - 1));
}

void Scene::Shelve(TemplateShelf& shelf, std::size_t first, std::size_t n) {
    if (shelf.count == shelf.trees.size()) shelf.trees.emplace_back();
    std::vector<std::unique_ptr<SceneObject>>& dst = shelf.trees[shelf.count++].objects;
    for (std::size_t k = first; k < first + n; ++k) dst.push_back(std::move(objects_[k]));
}

void Scene::ShelveReleasedClones() {
    if (trial_ || tearingDown_) return;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (!o || !o->destroyed_ || !o->cloneRoot_) continue;
        if (o->cloneRoot_ == o) {
            i = ShelveTree(i);
            continue;
        }
        // A piece of a clone whose root lives on waits beside the shelf for the root (a root
        // released now has already taken its pieces; what it left is freed).
        SceneObject* root = o->cloneRoot_;
        if (root->destroyed_) continue;
        TemplateShelf& shelf = ShelfOf(*root->clonedFrom_);
        if (shelf.loose.size() < shelf.loose.capacity()) shelf.loose.push_back(std::move(objects_[i]));
    }
}

std::size_t Scene::ShelveTree(std::size_t i) {
    SceneObject* const r = objects_[i].get();
    TemplateShelf& shelf = ShelfOf(*r->clonedFrom_);
    const std::size_t n = r->treeSize_;
    // The tree's objects still listed follow the root in build order (the list only grows at its
    // end and keeps its order); the ones released earlier wait on the shelf's loose list.
    std::size_t end = i + 1;
    while (end < objects_.size() && objects_[end] && objects_[end]->cloneRoot_ == r) ++end;
    std::size_t loose = 0;
    for (const std::unique_ptr<SceneObject>& p : shelf.loose) loose += p->cloneRoot_ == r ? 1 : 0;
    // The tree is kept only as its clone built it: every object of it released, nothing added
    // under it or moved out of it while it lived, no component removed. Components added after
    // the build (in a hook) go when the tree is taken again.
    auto kept = [n](const SceneObject& o) {
        return o.destroyed_ && o.components_.size() >= o.builtComponents_ && o.treeIndex_ < n;
    };
    bool intact = (end - i) + loose == n;
    for (std::size_t k = i; intact && k < end; ++k) {
        const SceneObject& o = *objects_[k];
        intact = kept(o);
        if (intact && k > i) intact = o.transform_.parent_ && o.transform_.parent_->gameObject().cloneRoot_ == r;
        for (const Transform* c : o.transform_.children_) intact = intact && c->gameObject().cloneRoot_ == r;
    }
    // An object released ahead of the root left its parent then; its own children went with it.
    for (const std::unique_ptr<SceneObject>& p : shelf.loose)
        if (p->cloneRoot_ == r) intact = intact && kept(*p);
    if (!intact) {
        --shelf.made; // freed with the other released objects
        std::erase_if(shelf.loose, [r](const std::unique_ptr<SceneObject>& p) { return p->cloneRoot_ == r; });
        // Objects of the tree living on elsewhere are no longer part of a clone.
        for (std::size_t k = i; k < end; ++k) objects_[k]->cloneRoot_ = nullptr;
        return end - 1;
    }
    if (shelf.count == shelf.trees.size()) shelf.trees.emplace_back();
    std::vector<std::unique_ptr<SceneObject>>& dst = shelf.trees[shelf.count++].objects;
    dst.resize(n); // within the room taken when the tree was made
    for (std::size_t k = i; k < end; ++k) {
        const std::uint32_t at = objects_[k]->treeIndex_;
        dst[at] = std::move(objects_[k]);
    }
    if (loose > 0) {
        for (std::unique_ptr<SceneObject>& p : shelf.loose)
            if (p->cloneRoot_ == r) dst[p->treeIndex_] = std::move(p);
        std::erase_if(shelf.loose, [](const std::unique_ptr<SceneObject>& p) { return !p; });
    }
    return end - 1;
}

SceneObject* Scene::ReuseTree(const ObjectTemplate& t, SceneObject* parent) {
    if (trial_) return nullptr;
    TemplateShelf* shelf = nullptr;
    for (TemplateShelf& s : shelves_)
        if (s.source == &t) shelf = &s;
    if (!shelf) return nullptr;
    while (shelf->count > 0) {
        std::vector<std::unique_ptr<SceneObject>>& tree = shelf->trees[--shelf->count].objects;
        std::size_t at = 0;
        // A template may have been changed since the tree was built: a tree that no longer
        // has its shape is freed.
        if (!MakeOver(t.root, tree, at, nullptr, true) || at != tree.size()) {
            --shelf->made;
            tree.clear();
            continue;
        }
        at = 0;
        MakeOver(t.root, tree, at, parent, false);
        SceneObject* root = tree.front().get();
        for (std::unique_ptr<SceneObject>& o : tree) objects_.push_back(std::move(o));
        tree.clear();
        return root;
    }
    return nullptr;
}

bool Scene::MakeOver(const ObjectDesc& d, std::span<std::unique_ptr<SceneObject>> tree, std::size_t& at, SceneObject* parent,
                     bool check) {
    if (at >= tree.size()) return false;
    SceneObject& o = *tree[at++];
    if (check) {
        std::size_t k = 0;
        for (const std::unique_ptr<Component>& c : o.components_) {
            if (!c->GetType().remakeComponentAt) return false;
            if (c->descIndex_ < 0) continue;
            if (static_cast<std::size_t>(c->descIndex_) != k || k >= d.components.size() || &c->GetType() != d.components[k].type)
                return false;
            ++k;
        }
        if (k != d.components.size()) return false;
        for (const ObjectDesc& cd : d.children)
            if (!MakeOver(cd, tree, at, &o, true)) return false;
        return true;
    }
    // As BuildTree makes it: a new identity, the description's name, flags and pose, and every
    // component built afresh in its own storage (the released one's destructor runs first).
    o.Renew();
    o.name_ = d.name;
    o.activeSelf_ = d.active;
    o.activeInHierarchy_ = false;
    o.survives_ = false;
    o.destroyed_ = false;
    o.constructing_ = true;
    o.creationIndex_ = nextCreationIndex_++;
    Transform& tr = o.transform_;
    tr.parent_ = parent ? &parent->transform_ : nullptr;
    if (parent) parent->transform_.children_.push_back(&tr);
    tr.children_.clear();
    tr.localPosition_ = d.position;
    tr.localRotation_ = glm::normalize(d.rotation);
    tr.localScale_ = d.scale;
    tr.dirty_ = Transform::kAllDirty;
    tr.worldRotation_ = glm::quat(1.f, 0.f, 0.f, 0.f);
    tr.lossyScale_ = glm::vec3(1.f);
    tr.world_ = glm::mat4(1.f);
    tr.worldSerial_ = 0;
    tr.worldInverse_ = glm::mat4(1.f);
    // Components added after the build (in a hook) go; their storage serves the next one added.
    while (o.components_.size() > o.builtComponents_) {
        KeepSpareComponent(std::move(o.components_.back()));
        o.components_.pop_back();
    }
    o.componentPtrs_.resize(o.builtComponents_);
    for (std::size_t k = 0; k < o.components_.size(); ++k) {
        std::unique_ptr<Component>& slot = o.components_[k];
        const TypeInfo& type = slot->GetType();
        const int desc = slot->descIndex_;
        Component* c = type.remakeComponentAt(slot.release());
        slot.reset(c);
        c->object_ = &o;
        c->bornSerial_ = phaseSerial_;
        c->hooks_ = type.hooks;
        c->descIndex_ = desc;
        c->enabled_ = desc >= 0 ? d.components[static_cast<std::size_t>(desc)].enabled : true;
        o.componentPtrs_[k] = c;
        if (c->isBehaviour_) NoteBehavioursChanged();
    }
    for (const ObjectDesc& cd : d.children) MakeOver(cd, tree, at, &o, false);
    return true;
}

void Scene::KeepSpareComponent(std::unique_ptr<Component> c) {
    // Only a released component whose type can be built in place; the others are freed.
    if (c->destroyed_ && c->GetType().remakeComponentAt && spareComponents_.size() < spareComponents_.capacity())
        spareComponents_.push_back(std::move(c));
}

Component* Scene::TakeSpareComponent(const TypeInfo& type) {
    for (std::size_t i = 0; i < spareComponents_.size(); ++i) {
        if (&spareComponents_[i]->GetType() != &type) continue;
        Component* old = spareComponents_[i].release();
        spareComponents_[i] = std::move(spareComponents_.back());
        spareComponents_.pop_back();
        // As MakeOver builds a component afresh in the released one's storage.
        return type.remakeComponentAt(old);
    }
    return nullptr;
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
