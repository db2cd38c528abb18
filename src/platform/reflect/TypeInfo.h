#pragma once
// Runtime type information: one TypeInfo per reflected type, its members in declaration order.
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/reflect/Value.h"

namespace platform {

class SceneObject;
class Component;
class Object;

enum class TypeKind : std::uint8_t {
    Void,
    Bool,
    Integer,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    List, // std::vector<T>: element()
    ObjectRef, // Ref<T>: element() is T
    Pointer, // T*: element() is T (assets are held this way)
    Class, // a class with members (components, plain serializable classes)
    Event, // an Event<...> member
    Function, // a callable
    Other,
};

// Where a type comes from: the language and its standard library, the engine, or the game.
enum class TypeModule : std::uint8_t { Core, Platform, Game };

enum class MemberKind : std::uint8_t { Field, Property, Event, Method, NestedType, Constructor };

namespace TypeFlag {
inline constexpr std::uint32_t Class = 1; // a reference-like class (not a scalar, not an interface)
inline constexpr std::uint32_t Generic = 2; // an instance of a template (lists, refs, events)
inline constexpr std::uint32_t Array = 4; // an array type
inline constexpr std::uint32_t Obsolete = 8; // kept only for old data
inline constexpr std::uint32_t Abstract = 16; // cannot be constructed
inline constexpr std::uint32_t Interface = 32; // an interface
inline constexpr std::uint32_t Asset = 64; // a shared asset the asset database hands out
inline constexpr std::uint32_t Serializable = 128; // a plain class whose fields scene files may set
inline constexpr std::uint32_t SharedItems = 256; // a list whose holders share its items (SharedList)
} // namespace TypeFlag

struct EnumValue {
    std::string name;
    std::int64_t value;
};

// An object of some reflected type: `ptr` points to an object whose registered type is `type`
// (the most derived one known).
struct Instance {
    void* ptr = nullptr;
    const TypeInfo* type = nullptr;
    explicit operator bool() const { return ptr != nullptr; }
};

class MemberInfo {
public:
    std::string name;
    MemberKind kind = MemberKind::Field;
    const TypeInfo* declaredType = nullptr; // field/property type, event type; for methods the result type
    const TypeInfo* declaringType = nullptr; // the class that declares it
    bool isPublic = true;
    bool isStatic = false;
    bool serialized = false; // scene files may set it by name
    // Scene files must give it a target (a reference or asset the object cannot work without).
    bool required = false;
    // A template this field names must have a component of the type of this name (or one derived
    // from it) on its root object: the kind of template it takes. Empty: any template.
    std::string templateComponent;
    // The numbers it takes (a count that sizes an allocation); unbounded by default.
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
    std::vector<const TypeInfo*> parameters; // methods

    // Field and property access. `obj` points to an object of declaringType exactly.
    std::function<Value(void* obj)> getter;
    std::function<void(void* obj, const Value& v)> setter;
    std::function<Value(void* obj, std::span<const Value> args)> invoker;

    bool CanRead() const { return static_cast<bool>(getter); }
    bool CanWrite() const { return static_cast<bool>(setter); }
    bool CanInvoke() const { return static_cast<bool>(invoker); }

    // Why the member refuses the value before any setter runs (outside its bounds), or "".
    std::string Refuses(const Value& v) const;

    // Read or write on an instance of declaringType or of a type derived from it. Set raises
    // ValueRefused for a value outside the bounds or one the setter refuses (std::invalid_argument).
    Value Get(Instance inst) const;
    void Set(Instance inst, const Value& v) const;
    Value Invoke(Instance inst, std::span<const Value> args) const;
};

class TypeInfo {
public:
    struct BaseLink {
        const TypeInfo* type;
        void* (*upcast)(void*);
    };

    std::string name; // short name, e.g. "AudioManager"
    std::string fullName; // with namespace, e.g. "PlenkLibrary::Audio::AudioGroup"
    TypeKind kind = TypeKind::Other;
    TypeModule module = TypeModule::Core;
    std::uint32_t flags = 0;
    std::vector<BaseLink> bases; // first is the primary base
    std::vector<MemberInfo> members; // declared here, in declaration order
    std::vector<EnumValue> enumValues;
    const TypeInfo* element = nullptr; // lists, refs and pointers
    bool isComponent = false;
    // Behaviours: the frame and contact hooks the type has (BehaviourHook bits), so that a phase or
    // a contact report visits only the behaviours that do something in it. Every bit otherwise.
    std::uint8_t hooks = 0xFF;

    // Value plumbing, set for the kinds that need it.
    Value (*makeDefault)() = nullptr; // a default-constructed value (copy)
    double (*toDouble)(const Value&) = nullptr; // numbers, bools and enums
    Value (*fromDouble)(double) = nullptr; // numbers, bools and enums
    void* (*fromObject)(Object*) = nullptr; // Object types: the object as this type (checked)
    Component* (*createComponent)() = nullptr; // component types that can be added
    // A released component of exactly this type destroyed and the type built afresh in its memory:
    // a clone reusing the storage of a released one. A component type that declares `Buffers`, a
    // `Buffers TakeBuffers()` and a constructor from Buffers keeps its buffers through this (emptied,
    // their room kept), so that the clone made over allocates nothing for them.
    Component* (*remakeComponentAt)(Component* released) = nullptr;
    std::vector<const TypeInfo*> requiredComponents; // added first when absent
    // ObjectRef: the target of a Ref (nullptr when gone), and a Ref made from an object (empty
    // Value when the object is not of the element type).
    Object* (*objectOf)(const Value&) = nullptr;
    Value (*refFromObject)(Object* object) = nullptr;
    // ObjectRef: calls `use(context, ref)` with `ref` referring to a Ref to the object made in place
    // (for writing it into a member without a copy on the heap); false, without the call, when the
    // object is not of the element type.
    bool (*withRefTo)(Object* object, void (*use)(void* context, const Value& ref), void* context) = nullptr;
    // Pointer: the target, and a pointer value made from a target of the element type.
    void* (*targetOf)(const Value&) = nullptr;
    Value (*pointerFrom)(void* target) = nullptr;
    // Lists: size, resize and element access of the std::vector the pointer points to.
    std::size_t (*listSize)(void* list) = nullptr;
    void (*listResize)(void* list, std::size_t n) = nullptr;
    void* (*listAt)(void* list, std::size_t i) = nullptr;
    // Copies a value of this type (held by copy or by reference) into the object at `dst`.
    void (*assign)(void* dst, const Value& v) = nullptr;
    // The C++ type described (none for types made by hand).
    const std::type_info* cppType = nullptr;
    // Polymorphic plain classes: the object at `ptr` (of this type) as an instance of its most
    // derived described class, which is this one when the object's own class has not been described.
    Instance (*runtimeOf)(void* ptr) = nullptr;

    bool Is(std::uint32_t flag) const { return (flags & flag) != 0; }
    bool IsNumeric() const { return toDouble != nullptr; }

    // This type is `other` or one of its bases (or interfaces), transitively.
    bool IsAssignableFrom(const TypeInfo& other) const;
    // Converts a pointer to an object of this type into a pointer to its subobject of type `target`.
    void* UpcastTo(void* ptr, const TypeInfo& target) const;

    // Members: declared here only, or with inherited ones (bases first, each in declaration order).
    std::vector<const MemberInfo*> Members(bool declaredOnly = false, bool includeNonPublic = false,
                                           bool includeStatic = true) const;
    const MemberInfo* FindMember(std::string_view memberName) const; // searches bases too
    const MemberInfo* FindMethod(std::string_view memberName, std::size_t argCount) const;
    const EnumValue* FindEnum(std::string_view valueName) const;
    const EnumValue* FindEnum(std::int64_t value) const;
};

// The registry: every type that has been described, by short and by full name.
//
// It also knows how to describe, when first asked, each polymorphic plain class whose description
// names a base: those register themselves as the program starts. So an object of such a class,
// met through a pointer or reference to its base, is known by its own class even when nothing has
// described that class yet, as a component always is through its GetType.
class TypeRegistry {
public:
    using Describer = const TypeInfo& (*)();

    static TypeRegistry& Get();
    void Add(TypeInfo& type);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& cppType) const;
    // As Find, describing the class now when it is one of those described on demand.
    const TypeInfo* FindOrDescribe(const std::type_info& cppType);
    void DescribeOnDemand(const std::type_info& cppType, Describer describe);
    std::span<TypeInfo* const> All() const { return types_; }

private:
    std::vector<TypeInfo*> types_;
    std::unordered_map<std::type_index, TypeInfo*> byCppType_;
    std::unordered_map<std::type_index, Describer> onDemand_;
};

} // namespace platform
