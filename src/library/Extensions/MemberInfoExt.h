#pragma once
// Reading and writing members through the type registry, and gathering the members of one type.
//
// How member values map onto C++:
// - A member's type (GetTypeExt) is the class it holds. A member held through a pointer (T*,
//   const T*) or a platform::Ref<T> counts as a member of type T, whose value is absent when the
//   pointer is null or the referenced object has been destroyed: that is how a class-typed member
//   that may hold nothing is written here.
// - The values of class-typed members are gathered as pointers (MemberValues<T> = std::vector<T*>)
//   to the objects the members hold: members kept by value are handed out by reference, so the
//   pointer is the member itself (valid while its owner lives); pointer and Ref members give their
//   target. An absent value is a nullptr entry in its place. A property that returns a class by
//   copy has no object to point at, and reading it so is an error.
// - The values of scalars, enums, strings, vectors, colours, Refs and callables are copies
//   (MemberValues<T> = std::vector<std::optional<T>>); an absent value is std::nullopt.
#include <concepts>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Extensions {

namespace member_detail {
template <class T> struct IsRef : std::false_type {};
template <class E> struct IsRef<platform::Ref<E>> : std::true_type {};
template <class T> struct IsFunction : std::false_type {};
template <class S> struct IsFunction<std::function<S>> : std::true_type {};
} // namespace member_detail

// A class whose members are handed out by reference, so its values are gathered as pointers.
template <class T>
concept ReferenceMember = std::is_class_v<T> && !std::same_as<T, std::string> && !std::same_as<T, glm::vec2> &&
    !std::same_as<T, glm::vec3> && !std::same_as<T, glm::vec4> && !std::same_as<T, glm::quat> &&
    !std::same_as<T, platform::Color> && !member_detail::IsRef<T>::value && !member_detail::IsFunction<T>::value;

template <class T> using MemberValue = std::conditional_t<ReferenceMember<T>, T*, std::optional<T>>;
template <class T> using MemberValues = std::vector<MemberValue<T>>;

struct MemberInfoExt {
    using MemberList = std::vector<const platform::MemberInfo*>;

    // Fields, properties and events: the type they hold (the target class for pointer and Ref
    // members). Nested types: ObjectArrayType(). Methods and constructors: the root object type.
    static const platform::TypeInfo& GetTypeExt(const platform::MemberInfo& member);

    // A property's or field's value on obj; none (an empty Value) for every other kind.
    static platform::Value GetValue(const platform::MemberInfo& member, platform::Instance obj);
    // Writes a property or field; does nothing for every other kind. A read-only member or a value
    // of the wrong type raises platform::ValueError.
    static void SetValue(const platform::MemberInfo& member, platform::Instance obj, const platform::Value& value);

    // In the order of `members`, the value of every member whose type is exactly T.
    template <class T> static MemberValues<T> GetValues(const MemberList& members, platform::Instance obj) {
        RequireObject(obj, "GetValues");
        const platform::TypeInfo& wanted = platform::TypeOf<T>();
        MemberValues<T> out;
        for (const platform::MemberInfo* m : members)
            if (&GetTypeExt(*m) == &wanted) out.push_back(ToMemberValue<T>(GetValue(*m, obj)));
        return out;
    }

    // Writes `value` into every member whose type is exactly T. For class types the value is given
    // as a pointer: pointer and Ref members take the object itself (nullptr clears them), members
    // held by value take a copy of it (nullptr raises platform::ValueError).
    template <class T>
    requires ReferenceMember<T>
    static void SetValues(const MemberList& members, platform::Instance obj, T* value) {
        RequireObject(obj, "SetValues");
        const platform::TypeInfo& wanted = platform::TypeOf<T>();
        for (const platform::MemberInfo* m : members)
            if (&GetTypeExt(*m) == &wanted) SetValue(*m, obj, ValueFor(*m, value));
    }
    template <class T>
    requires(!ReferenceMember<T>) static void SetValues(const MemberList& members, platform::Instance obj, const T& value) {
        RequireObject(obj, "SetValues");
        const platform::TypeInfo& wanted = platform::TypeOf<T>();
        const platform::Value v = platform::Value::Of(value);
        for (const platform::MemberInfo* m : members)
            if (&GetTypeExt(*m) == &wanted) SetValue(*m, obj, v);
    }

    // One member value converted to T's gathered form (see the top of this file). A value of a class
    // that is neither T nor derived from it raises platform::ValueError.
    template <class T> static MemberValue<T> ToMemberValue(const platform::Value& value) {
        if constexpr (ReferenceMember<T>) {
            if constexpr (std::is_base_of_v<platform::Object, T>) {
                // Objects convert through their own C++ class, reflected or not.
                platform::Object* o = ObjectOf(value);
                if (o == nullptr) return nullptr;
                if (T* t = dynamic_cast<T*>(o)) return t;
                ThrowNotA(value, platform::TypeOf<T>());
            } else {
                return static_cast<T*>(TargetOf(value, platform::TypeOf<T>()));
            }
        } else {
            if (value.empty()) return std::nullopt;
            if (value.type()->kind == platform::TypeKind::Pointer && !std::is_pointer_v<T>) {
                void* target = TargetOf(value, platform::TypeOf<T>());
                if (target == nullptr) return std::nullopt;
                return *static_cast<const T*>(target);
            }
            return value.As<T>();
        }
    }

    // The object a value holds or refers to, as an instance of its runtime class; an empty Instance
    // when the value is absent (none, a null pointer, a destroyed object) or a copy.
    static platform::Instance Referent(const platform::Value& value);

    // The type GetTypeExt gives nested-type members: an array of root objects.
    static const platform::TypeInfo& ObjectArrayType();

private:
    // The object the value refers to, converted to `wanted`; nullptr when absent. A copy, or an
    // object of another class, raises platform::ValueError.
    static void* TargetOf(const platform::Value& value, const platform::TypeInfo& wanted);
    // The same for values that refer to platform Objects; a destroyed object counts as absent.
    static platform::Object* ObjectOf(const platform::Value& value);
    [[noreturn]] static void ThrowNotA(const platform::Value& value, const platform::TypeInfo& wanted);
    static void RequireObject(platform::Instance obj, const char* operation);

    template <class T> static platform::Value ValueFor(const platform::MemberInfo& member, T* value) {
        const platform::TypeInfo& declared = *member.declaredType;
        if (declared.kind == platform::TypeKind::Pointer && declared.pointerFrom)
            return declared.pointerFrom(static_cast<void*>(const_cast<std::remove_cv_t<T>*>(value)));
        if constexpr (std::is_base_of_v<platform::Object, T>) {
            if (declared.kind == platform::TypeKind::ObjectRef && declared.refFromObject) return declared.refFromObject(value);
        }
        if (value == nullptr)
            throw platform::ValueError("the member " + member.name + " holds a " + declared.name + " and cannot be set to none");
        return platform::Value::RefTo(*value);
    }
};

} // namespace PlenkLibrary::Extensions
