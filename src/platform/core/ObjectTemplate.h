#pragma once
// Templates are assets, not live objects: the parsed description of an object tree, cloned into
// the scene by Scene::Clone. Scene files and code build the same descriptions.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace platform {

struct SourceLocation {
    std::string file;
    int line = 0; // 1-based; 0 when the value was made in code
    int column = 0; // 1-based
    std::string ToString() const;
};

// A template that cannot be built (a reference that resolves to nothing, a value of the wrong kind).
class TemplateError : public std::runtime_error {
public:
    TemplateError(const SourceLocation& where, const std::string& what);
    const SourceLocation& where() const { return where_; }
    const std::string& message() const { return message_; }

private:
    SourceLocation where_;
    std::string message_;
};

struct ValueDesc;

struct FieldDesc {
    const MemberInfo* member = nullptr;
    std::shared_ptr<ValueDesc> value;
};

struct BindingDesc {
    std::string path; // the target object
    const TypeInfo* componentType = nullptr; // nullptr: the object itself
    std::string method;
    std::optional<Value> argument; // a constant argument, else the event's own arguments
    SourceLocation where;
};

// A value to write into a member, resolved when the template is cloned.
struct ValueDesc {
    enum class Kind { Constant, ObjectPath, List, Struct, Bindings };
    Kind kind = Kind::Constant;
    Value constant; // Constant
    std::string path; // ObjectPath: "/A/B" from the scene root, "A/B" from the template root
    const TypeInfo* componentType = nullptr; // ObjectPath: pick the first component of this type
    std::vector<ValueDesc> items; // List
    std::vector<FieldDesc> fields; // Struct: members written in place
    std::vector<BindingDesc> bindings; // Bindings (an event member)
    SourceLocation where;
    // List applied to a SharedList: the list filled from `items` the first time, handed to every
    // later object given this value (so a template's clones share it). Filled once: items changed
    // after the value was first applied are not seen.
    mutable Value sharedItems;

    static ValueDesc Of(Value v) {
        ValueDesc d;
        d.constant = std::move(v);
        return d;
    }
    static ValueDesc PathTo(std::string p) {
        ValueDesc d;
        d.kind = Kind::ObjectPath;
        d.path = std::move(p);
        return d;
    }
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldDesc> fields;
    SourceLocation where;

    // Code-built templates: a field by name with a value.
    ComponentDesc& Set(const std::string& fieldName, ValueDesc value);
    template <class V> ComponentDesc& Set(const std::string& fieldName, V v) {
        return Set(fieldName, ValueDesc::Of(Value::Of(std::move(v))));
    }
    ComponentDesc& SetPath(const std::string& fieldName, const std::string& path) {
        return Set(fieldName, ValueDesc::PathTo(path));
    }
};

struct ObjectDesc {
    std::string name = "Object";
    bool active = true;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    SourceLocation where;

    template <class T> ComponentDesc& Add() {
        components.push_back(ComponentDesc{&TypeOf<T>(), true, {}, {}});
        return components.back();
    }
    ObjectDesc& AddChild(std::string childName) {
        children.push_back(ObjectDesc{});
        children.back().name = std::move(childName);
        return children.back();
    }
};

class ObjectTemplate {
    ZINTOR_REFLECT_PLAIN(ObjectTemplate)
public:
    std::string name;
    ObjectDesc root;
    SourceLocation where;
};

} // namespace platform
