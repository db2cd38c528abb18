/*
 * Builds run-time descriptions of C++ types, through which values can be read, written, converted
 * and called by name. TypeOf<T> hands out one static TypeInfo per type; its first call runs
 * Describe, which picks the kind by compile-time tests and passes a TypeBuilder to the
 * DescribeType of classes and enums that have one. The builder stores members as closures over
 * member pointers, working on an untyped object address and a Value. Naming a base, member or
 * element type calls TypeOf for it in turn, so descriptions spread to the types they mention.
 * Value::As and AsPtr use the same descriptions to convert and upcast.
 */
#pragma once
// TypeOf<T>(): the TypeInfo of any type, described on first use. Classes describe themselves with a
// static member `static void DescribeType(platform::TypeBuilder<T>&)` (see ZINTOR_REFLECT), enums
// with a free function `void DescribeType(platform::TypeBuilder<E>&)` found next to the enum.
//
// What a back end provides: none; the registry is plain C++ and the same in every build.
#include <concepts>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/reflect/SharedList.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/reflect/Value.h"

namespace platform {

template <class T> class TypeBuilder;
// May stay incomplete here: std::is_base_of accepts an incomplete base, and a T that really
// derives from Component has already seen its definition.
class Component;
class SceneObject;

namespace detail {
std::string Demangle(const char* mangled);
std::string ShortName(const std::string& fullName);

// These traits sort the wrapper templates apart in Describe and Value::As. Where there is an
// Element, it is the wrapped type, and it exists only in the matching specialization, so it may be
// named only after `value` has been tested.
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class T> struct IsSharedList : std::false_type {};
template <class E> struct IsSharedList<SharedList<E>> : std::true_type { using Element = E; };
template <class T> struct IsRef : std::false_type {};
template <class E> struct IsRef<Ref<E>> : std::true_type { using Element = E; };
template <class T> struct IsFunction : std::false_type {};
template <class S> struct IsFunction<std::function<S>> : std::true_type {};

// A component that hands its buffers on when its memory is made over into a new one (see
// TypeInfo::remakeComponentAt).
template <class T>
concept KeepsBuffers = requires(T& c) {
    typename T::Buffers;
    { c.TakeBuffers() } -> std::same_as<typename T::Buffers>;
}
&&std::is_constructible_v<T, typename T::Buffers&&>;
// Asks for a DescribeType that takes T's own builder. A class that merely inherits its base's does
// not match, since TypeBuilder<Derived> does not convert to TypeBuilder<Base>&; it is then
// described as a class without members.
template <class T>
concept HasMemberDescribe = requires(TypeBuilder<T>& b) {
    T::DescribeType(b);
};
// The function is found by argument-dependent lookup: the namespace of T counts as associated with
// TypeBuilder<T>, so a game's enum can keep its function in the game's own namespace.
template <class T>
concept HasFreeDescribe = requires(TypeBuilder<T>& b) {
    DescribeType(b);
};

// The address of this static is the type's identity: Value::As and AsPtr compare TypeInfo
// pointers, so a TypeInfo must not be copied and used in place of the original.
template <class T> TypeInfo& Storage() {
    static TypeInfo info;
    return info;
}
template <class T> bool& Described() {
    static bool described = false;
    return described;
}

// Numbers travel between types as double, which is exact for integers up to 2^53 in size;
// 9007199254740993 would come back as 9007199254740992. The double given to fromDouble has to fit
// T, because casting one that is out of range is undefined.
template <class T> void DescribeNumber(TypeInfo& t) {
    t.toDouble = [](const Value& v) -> double { return static_cast<double>(*static_cast<T*>(v.Address())); };
    if constexpr (std::is_enum_v<T>) {
        // Fractions are cut off, so 2.9 becomes the enumerator with value 2. Nothing checks that
        // the number is one of the listed values; setters that care must check for themselves.
        t.fromDouble = [](double d) { return Value::Of(static_cast<T>(static_cast<std::int64_t>(d))); };
    } else if constexpr (std::is_same_v<T, bool>) {
        t.fromDouble = [](double d) { return Value::Of(d != 0.0); };
    } else {
        t.fromDouble = [](double d) { return Value::Of(static_cast<T>(d)); };
    }
}

template <class T> void Describe(TypeInfo& t);
} // namespace detail

// Strips const and volatile first, so `const T` and T share one description. The type is added to
// the registry only after Describe returns, and by then the types it mentions have gone through
// TypeOf themselves.
template <class T> const TypeInfo& TypeOf() {
    using D = std::remove_cv_t<T>;
    TypeInfo& info = detail::Storage<D>();
    if (!detail::Described<D>()) {
        // Set before describing so that a type that mentions itself ends the recursion. For a
        // class Node with a std::vector<Node> field, the inner TypeOf<Node> returns at once with
        // the half-filled info: its name is already set, but its members may not be, so code
        // running inside a description should rely on little more than the address.
        detail::Described<D>() = true;
        detail::Describe<D>(info);
        TypeRegistry::Get().Add(info);
    }
    return info;
}

namespace detail {
// Registers T with the registry, as the program starts, to be described when an object of it is
// first met through a base (TypeRegistry::FindOrDescribe). Instantiated by T's description naming
// a base, which every polymorphic plain class held through one has.
template <class T> struct DescribedOnDemand { static const bool registered; };
// A static member of a template is defined only when something uses it, which Base does below. The
// initializer makes the registry call, and the comma operator then yields the `true` that is
// stored.
template <class T>
const bool DescribedOnDemand<T>::registered = (TypeRegistry::Get().DescribeOnDemand(typeid(T), &TypeOf<T>), true);
} // namespace detail

// Builds a class's or enum's TypeInfo: bases, flags and members in declaration order.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    TypeBuilder& Name(std::string shortName) {
        info_.name = std::move(shortName);
        return *this;
    }
    // Also replaces the short name with one derived from the full name, so a custom Name has to be
    // given after this call.
    TypeBuilder& FullName(std::string full) {
        info_.fullName = std::move(full);
        info_.name = detail::ShortName(info_.fullName);
        return *this;
    }
    TypeBuilder& Module(TypeModule m) {
        info_.module = m;
        return *this;
    }
    // Adds bits to those Describe has already set; it cannot clear one.
    TypeBuilder& Flags(std::uint32_t f) {
        info_.flags |= f;
        return *this;
    }
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // Taking the address reads nothing; it is the use that makes the compiler emit the
        // registration. Types derived from Object are left out because their GetType already tells
        // the run-time type.
        if constexpr (std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>)
            static_cast<void>(&detail::DescribedOnDemand<T>::registered);
        // The cast goes through T* because a base may sit at an offset inside T: with B 8 bytes
        // in, the second cast adds 8, which a direct cast from void* to B* would miss. The address
        // passed in must therefore be that of a T.
        info_.bases.push_back({&TypeOf<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }});
        if (TypeOf<B>().isComponent) info_.isComponent = true;
        return *this;
    }
    // Components that adding this one adds first when they are absent.
    template <class C> TypeBuilder& Requires() {
        info_.requiredComponents.push_back(&TypeOf<C>());
        return *this;
    }
    // An enumeration value.
    TypeBuilder& Value(std::string valueName, T v) requires std::is_enum_v<T> {
        info_.enumValues.push_back({std::move(valueName), static_cast<std::int64_t>(v)});
        return *this;
    }

    // A field. `serialized` fields can be set from scene files.
    template <class M, class C = T>
    TypeBuilder& Field(std::string fieldName, M C::*field, bool serialized = true, bool isPublic = true) {
        // C is separate from T because a pointer to an inherited field has the base's type, even
        // when written as &Derived::field.
        MemberInfo m = Make(std::move(fieldName), MemberKind::Field, &TypeOf<M>(), isPublic);
        m.serialized = serialized;
        m.getter = [field](void* obj) { return Get<M>(static_cast<T*>(obj)->*field); };
        m.setter = [field](void* obj, const platform::Value& v) { Put<M>(static_cast<T*>(obj)->*field, v); };
        if constexpr (IsEvent<M>) m.kind = MemberKind::Event;
        info_.members.push_back(std::move(m));
        return *this;
    }
    // A non-public field (listed only by searches that ask for non-public members).
    template <class M, class C = T> TypeBuilder& PrivateField(std::string fieldName, M C::*field, bool serialized = false) {
        return Field(std::move(fieldName), field, serialized, false);
    }
    // A property with a getter and, optionally, a setter (any `void (T::*)(X)`).
    template <class M, class S = std::nullptr_t, class C = T>
    TypeBuilder& Property(std::string propName, M (C::*get)() const, S set = nullptr, bool isPublic = true) {
        using V = std::remove_cvref_t<M>;
        // V is M without reference and const, so getters returning `const X&` and `X` both declare
        // the type X.
        MemberInfo m = Make(std::move(propName), MemberKind::Property, &TypeOf<V>(), isPublic);
        m.getter = [get](void* obj) -> platform::Value {
            if constexpr (std::is_lvalue_reference_v<M>) {
                // A getter that returns a reference gives access to the member itself for classes,
                // lists and events, so edits reach the object; one that returns by value gives a
                // separate copy. Get takes a non-const reference, hence the const_cast.
                return Get<V>(const_cast<V&>((static_cast<T*>(obj)->*get)()));
            } else {
                return platform::Value::Of<V>((static_cast<T*>(obj)->*get)());
            }
        };
        if constexpr (!std::is_null_pointer_v<S>) {
            // Without a setter, or with a null one, m.setter stays unset. The value is converted
            // by As first, so an integer can set a float. An empty value arrives as V{}: for the
            // body's mass that is 0, which SetMass refuses.
            if (set) m.setter = [set](void* obj, const platform::Value& v) { (static_cast<T*>(obj)->*set)(v.As<V>()); };
        }
        info_.members.push_back(std::move(m));
        return *this;
    }
    // The member described last takes numbers up to `max` only (a count that sizes an allocation);
    // scene files and MemberInfo::Set refuse more. Min likewise refuses less.
    TypeBuilder& Max(double max) {
        // Like the other modifiers below, it edits members.back(), so at least one member must
        // have been described before it.
        info_.members.back().maximum = max;
        return *this;
    }
    TypeBuilder& Min(double min) {
        info_.members.back().minimum = min;
        return *this;
    }
    // The member described last must name a target in scene files: a missing or empty reference or
    // asset is a load error.
    TypeBuilder& Required() {
        info_.members.back().required = true;
        return *this;
    }
    // The template the field described last names must have a component of the registered type
    // `componentType` on its root object: a template of another kind is a load error at the
    // reference. By name, so that a game can ask for an engine type it does not include.
    TypeBuilder& TemplateWith(std::string componentType) {
        info_.members.back().templateComponent = std::move(componentType);
        return *this;
    }
    // The property described last is set from scene files by name (listed as serialized).
    TypeBuilder& Serialized() {
        info_.members.back().serialized = true;
        return *this;
    }
    // A method callable by name (event bindings).
    template <class R, class C = T, class... A> TypeBuilder& Method(std::string methodName, R (C::*fn)(A...)) {
        MemberInfo m = Make(std::move(methodName), MemberKind::Method,
                            &TypeOf<std::conditional_t<std::is_void_v<R>, void, std::remove_cvref_t<R>>>(), true);
        (m.parameters.push_back(&TypeOf<std::remove_cvref_t<A>>()), ...);
        m.invoker = [fn](void* obj, std::span<const platform::Value> args) -> platform::Value {
            // The count must match exactly, as a member pointer knows nothing of default
            // arguments. It also guards Call, which indexes the span without checking.
            if (args.size() != sizeof...(A)) throw ValueError("wrong number of arguments");
            return Call(static_cast<T*>(obj), fn, args, std::index_sequence_for<A...>{});
        };
        info_.members.push_back(std::move(m));
        return *this;
    }
    template <class R, class C = T, class... A> TypeBuilder& Method(std::string methodName, R (C::*fn)(A...) const) {
        return Method<R, C, A...>(std::move(methodName), reinterpret_cast<R (C::*)(A...)>(fn));
    }
    // A member of another kind, listed for completeness (nested types, constructors, events).
    TypeBuilder& Member(std::string memberName, MemberKind kind, const TypeInfo& declared, bool isPublic = true,
                        bool isStatic = false) {
        // Getter, setter and invoker are left unset: such a member can be listed but not read,
        // written or called through this entry.
        MemberInfo m = Make(std::move(memberName), kind, &declared, isPublic);
        m.isStatic = isStatic;
        info_.members.push_back(std::move(m));
        return *this;
    }

private:
    // Any type with a nested IsPlatformEvent counts as an event; what the name stands for is not
    // looked at.
    template <class M> static constexpr bool IsEvent = requires { typename M::IsPlatformEvent; };

    MemberInfo Make(std::string memberName, MemberKind kind, const TypeInfo* declared, bool isPublic) {
        MemberInfo m;
        m.name = std::move(memberName);
        m.kind = kind;
        m.declaredType = declared;
        // This is the type being described, even when the member pointer came from a base.
        m.declaringType = &info_;
        m.isPublic = isPublic;
        return m;
    }
    // Classes, lists and events are handed out by reference, so resizing a vector through the
    // returned Value changes the object's own vector; such a Value must not outlive the object.
    // Numbers, strings, vectors, enums and references are copied and keep the value they had when
    // read. Types that cannot be copied fall back to a reference whatever their kind.
    template <class M> static platform::Value Get(M& field) {
        const TypeInfo& t = TypeOf<M>();
        if (t.kind == TypeKind::Class || t.kind == TypeKind::List || t.kind == TypeKind::Event)
            return platform::Value::RefTo(field);
        if constexpr (std::is_copy_constructible_v<M>) {
            return platform::Value::Of<M>(field);
        } else {
            return platform::Value::RefTo(field);
        }
    }
    // A member that cannot be assigned still compiles and can be described; only an attempt to set
    // it throws.
    template <class M> static void Put(M& field, const platform::Value& v) {
        if constexpr (std::is_copy_assignable_v<M>) {
            field = v.As<M>();
        } else {
            throw ValueError("the member cannot be assigned");
        }
    }
    template <class R, class C, class... A, std::size_t... I>
    static platform::Value Call(C* obj, R (C::*fn)(A...), std::span<const platform::Value> args, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (obj->*fn)(args[I].template As<std::remove_cvref_t<A>>()...);
            return {};
        } else {
            return platform::Value::Of<std::remove_cvref_t<R>>((obj->*fn)(args[I].template As<std::remove_cvref_t<A>>()...));
        }
    }

    TypeInfo& info_;
};

namespace detail {

// Fills in the names and the generic operations first, then picks the kind from the first matching
// test, so the order of the branches matters. An operation that T cannot support is left unset,
// and callers have to test for it before use.
template <class T> void Describe(TypeInfo& t) {
    t.fullName = Demangle(typeid(T).name());
    t.name = ShortName(t.fullName);
    // void has no values, so the casts and copies in the other branch would not compile for it;
    // `if constexpr` discards them.
    if constexpr (std::is_void_v<T>) {
        t.kind = TypeKind::Void;
        t.name = t.fullName = "void";
        return;
    } else {
        t.cppType = &typeid(T);
        if constexpr (std::is_copy_assignable_v<T> && std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            t.assign = [](void* dst, const Value& v) { *static_cast<T*>(dst) = v.As<T>(); };
        }
        if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            // T{} value-initializes, so plain numbers start at 0 and pointers at null.
            t.makeDefault = [] { return Value::Of(T{}); };
        }
        if constexpr (std::is_base_of_v<Object, T>) {
            t.flags |= TypeFlag::Class;
            t.module = TypeModule::Platform;
            // The dynamic_cast also accepts objects of classes derived from T and moves the
            // address to their T part; an object of another class gives null.
            t.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
        }
        if constexpr (std::is_base_of_v<Component, T>) t.isComponent = true;
        if constexpr (requires { T::template HooksOf<T>(); }) t.hooks = T::template HooksOf<T>();
        // Has to come before the integer test: std::is_integral is true for bool as well, which
        // would otherwise become an Integer and lose its own rule that any nonzero number is true.
        if constexpr (std::is_same_v<T, bool>) {
            t.kind = TypeKind::Bool;
            t.name = t.fullName = "bool";
            DescribeNumber<T>(t);
        } else if constexpr (std::is_integral_v<T>) {
            t.kind = TypeKind::Integer;
            DescribeNumber<T>(t);
        } else if constexpr (std::is_floating_point_v<T>) {
            t.kind = TypeKind::Float;
            DescribeNumber<T>(t);
        } else if constexpr (std::is_enum_v<T>) {
            t.kind = TypeKind::Enum;
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "platform::BodyType" belongs to the platform, while "game::platform::Mode" does not.
            t.module = t.fullName.rfind("platform::", 0) == 0 ? TypeModule::Platform : TypeModule::Game;
            DescribeNumber<T>(t);
            // An enum without a description still converts to and from numbers; it just has no
            // value names.
            if constexpr (HasFreeDescribe<T>) {
                TypeBuilder<T> b(t);
                DescribeType(b);
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            t.kind = TypeKind::String;
            t.name = "string";
            t.flags |= TypeFlag::Class;
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
            // The short names replace what demangling gives for the math types, which are
            // instances of glm's own vector template.
            t.kind = TypeKind::Vector2;
            t.name = t.fullName = "Vector2";
            t.module = TypeModule::Platform;
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            t.kind = TypeKind::Vector3;
            t.name = t.fullName = "Vector3";
            t.module = TypeModule::Platform;
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
            t.kind = TypeKind::Vector4;
            t.name = t.fullName = "Vector4";
            t.module = TypeModule::Platform;
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            t.kind = TypeKind::Quaternion;
            t.name = t.fullName = "Quaternion";
            t.module = TypeModule::Platform;
        } else if constexpr (std::is_same_v<T, Color>) {
            t.kind = TypeKind::Color;
            t.name = t.fullName = "Color";
            t.module = TypeModule::Platform;
        } else if constexpr (IsVector<T>::value) {
            using E = typename IsVector<T>::Element;
            t.kind = TypeKind::List;
            t.flags |= TypeFlag::Generic | TypeFlag::Class;
            t.element = &TypeOf<E>();
            // Only the short name is rewritten, to "List<float>" for a vector of floats; fullName
            // keeps the demangled C++ name.
            t.name = "List<" + t.element->name + ">";
            t.listSize = [](void* l) { return static_cast<T*>(l)->size(); };
            // A list whose elements have no default constructor can be read and edited in place
            // but not resized, as there is nothing to fill new places with.
            if constexpr (std::is_default_constructible_v<E>) {
                t.listResize = [](void* l, std::size_t n) { static_cast<T*>(l)->resize(n); };
            }
            // The index is not checked and must be below listSize. The address holds only until
            // the vector reallocates, so fetch it again after a resize.
            t.listAt = [](void* l, std::size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
        } else if constexpr (IsSharedList<T>::value) {
            // Filled like a list; writing through listResize/listAt edits this holder's own items.
            using E = typename IsSharedList<T>::Element;
            t.kind = TypeKind::List;
            t.flags |= TypeFlag::Generic | TypeFlag::Class | TypeFlag::SharedItems;
            t.element = &TypeOf<E>();
            t.name = "SharedList<" + t.element->name + ">";
            t.listSize = [](void* l) { return static_cast<T*>(l)->size(); };
            if constexpr (std::is_default_constructible_v<E>) {
                t.listResize = [](void* l, std::size_t n) { static_cast<T*>(l)->Edit().resize(n); };
            }
            // Goes through Edit() even when the caller only wants to read, because the address
            // handed out is writable; listSize does not need to.
            t.listAt = [](void* l, std::size_t i) -> void* { return &static_cast<T*>(l)->Edit()[i]; };
        } else if constexpr (IsRef<T>::value) {
            using E = typename IsRef<T>::Element;
            t.kind = TypeKind::ObjectRef;
            t.flags |= TypeFlag::Generic;
            t.module = TypeModule::Platform;
            t.element = &TypeOf<E>();
            t.name = "Ref<" + t.element->name + ">";
            t.objectOf = [](const Value& v) -> Object* {
                E* e = static_cast<const Ref<E>*>(v.Address())->tryGet();
                return e;
            };
            t.refFromObject = [](Object* o) -> Value {
                E* e = dynamic_cast<E*>(o);
                // The two failures differ: a null object gives a valid, empty Ref, while an object
                // that is not an E gives an empty Value. A caller can thus tell "no target" from
                // "wrong kind of target".
                return (e || !o) ? Value::Of(Ref<E>(e)) : Value();
            };
            // Does the same without returning a Value: the Ref lives on this stack frame, and
            // `use` sees it by reference, so it must not keep the Value after it returns. For an
            // object of the wrong type, `use` is not called and the result is false.
            t.withRefTo = [](Object* o, void (*use)(void*, const Value&), void* context) {
                E* e = dynamic_cast<E*>(o);
                if (!e && o) return false;
                const Ref<E> ref(e);
                use(context, Value::RefTo(ref));
                return true;
            };
        } else if constexpr (std::is_pointer_v<T>) {
            using E = std::remove_cv_t<std::remove_pointer_t<T>>;
            t.kind = TypeKind::Pointer;
            // const is stripped from the pointed-to type, so `const X*` and `X*` share one element
            // description.
            t.element = &TypeOf<E>();
            t.name = t.element->name + "*";
            t.module = t.element->module;
            // p must be the address of an E; the void pointer carries nothing to check that
            // against. The outer cast puts back the const of a `const E*`.
            t.pointerFrom = [](void* p) { return Value::Of(static_cast<T>(static_cast<E*>(p))); };
            t.targetOf = [](const Value& v) -> void* { return const_cast<E*>(*static_cast<const T*>(v.Address())); };
        } else if constexpr (IsFunction<T>::value) {
            t.kind = TypeKind::Function;
            t.flags |= TypeFlag::Generic | TypeFlag::Class;
        } else if constexpr (HasMemberDescribe<T>) {
            t.kind = TypeKind::Class;
            t.flags |= TypeFlag::Class;
            // The module, flags and kind are set before T::DescribeType runs, so what a class
            // states there, such as Module(), overrides these defaults.
            if (t.fullName.rfind("platform::", 0) != 0) t.module = TypeModule::Game;
            if constexpr (std::is_abstract_v<T>) t.flags |= TypeFlag::Abstract;
            if constexpr (requires { typename T::IsPlatformEvent; }) {
                t.kind = TypeKind::Event;
                t.flags |= TypeFlag::Generic;
            }
            TypeBuilder<T> b(t);
            T::DescribeType(b);
            if constexpr (std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>) {
                // Finds the real class of an object held through a base. p must not be null, as
                // typeid on a dereferenced null pointer throws.
                t.runtimeOf = [](void* p) -> Instance {
                    T* object = static_cast<T*>(p);
                    const TypeInfo& declared = TypeOf<T>();
                    // Described now if nothing has described it yet (see TypeRegistry).
                    const TypeInfo* actual = TypeRegistry::Get().FindOrDescribe(typeid(*object));
                    // Falls back to the declared type when the real one is unknown, is the same,
                    // or does not list this type among its bases.
                    if (actual == nullptr || actual == &declared || !declared.IsAssignableFrom(*actual)) return {p, &declared};
                    // dynamic_cast to void* gives the start of the whole object, which is the
                    // address that `actual` expects: if T sits 16 bytes into it, this steps back
                    // 16.
                    return {dynamic_cast<void*>(object), actual};
                };
            }
            if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                // The caller owns the new component. Abstract classes and those without a default
                // constructor leave this unset.
                t.createComponent = []() -> Component* { return new T(); };
                // Ends the old component's life and builds a fresh one in the same memory, so
                // `released` must be exactly a T: a derived class would be destroyed and replaced
                // only in part.
                t.remakeComponentAt = [](Component* released) -> Component* {
                    T* old = static_cast<T*>(released);
                    // Taken before the destructor runs, because a dynamic_cast on a destroyed
                    // object is undefined.
                    void* storage = dynamic_cast<void*>(old);
                    if constexpr (KeepsBuffers<T>) {
                        // The buffers have to be moved out first, or the destructor would free
                        // them with the old component. The new one then starts with their capacity
                        // instead of allocating again.
                        typename T::Buffers kept = old->TakeBuffers();
                        old->~T();
                        return ::new (storage) T(std::move(kept));
                    } else {
                        old->~T();
                        return ::new (storage) T();
                    }
                };
            }
        } else {
            // A class without its own DescribeType still gets an entry, with no members or bases.
            // Unions and other leftovers become Other.
            t.kind = std::is_class_v<T> ? TypeKind::Class : TypeKind::Other;
            if constexpr (std::is_class_v<T>) t.flags |= TypeFlag::Class;
        }
    }
}

} // namespace detail

// Value conversions that need TypeOf.
template <class T> T Value::As() const {
    // An empty value reads as the type's default: 0 for numbers, null for pointers and an empty
    // Ref. Past this point type_ can be used without a null test.
    if (empty()) return T{};
    const TypeInfo& target = TypeOf<T>();
    if (type_ == &target) return *static_cast<const T*>(Address());
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        // Any number or enum converts to any other by way of double, cutting off fractions: 2.7
        // read as int gives 2. No range or enumerator check is made here.
        if (type_->toDouble) return static_cast<T>(type_->toDouble(*this));
    } else if constexpr (detail::IsRef<T>::value) {
        using E = typename detail::IsRef<T>::Element;
        if (type_->kind == TypeKind::ObjectRef && type_->objectOf) {
            Object* o = type_->objectOf(*this);
            E* e = dynamic_cast<E*>(o);
            // The test looks at the object and not at the declared reference type, so a
            // Ref<Component> that holds a RigidBody2D can be read as Ref<RigidBody2D>. A null
            // target fits every Ref type; a wrong one falls through to the error.
            if (e || !o) return T(e);
        }
    } else if constexpr (std::is_pointer_v<T>) {
        using E = std::remove_cv_t<std::remove_pointer_t<T>>;
        // Unlike references, pointers convert only towards a base, judged by the declared element
        // type and not by the object pointed at.
        if (type_->kind == TypeKind::Pointer && type_->targetOf && TypeOf<E>().IsAssignableFrom(*type_->element)) {
            void* p = type_->targetOf(*this);
            // Null is passed through on its own, since an upcast may add an offset and turn it
            // into a non-null address.
            return p ? static_cast<T>(type_->element->UpcastTo(p, TypeOf<E>())) : nullptr;
        }
    }
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
        // Copies just the T part of a derived object; what the derived class adds is lost. Use
        // AsPtr to reach the object itself.
        if (target.IsAssignableFrom(*type_)) return *static_cast<const T*>(type_->UpcastTo(Address(), target));
    }
    throw ValueError("a value of type " + type_->name + " cannot be read as " + target.name);
}

// Converts nothing and does not throw: an empty value or an unrelated type gives null, and a
// number of another type does too. The pointer refers to what the Value holds or refers to, so it
// is valid only as long as that is.
template <class T> T* Value::AsPtr() const {
    if (empty()) return nullptr;
    const TypeInfo& target = TypeOf<T>();
    if (type_ == &target) return static_cast<T*>(Address());
    if (target.IsAssignableFrom(*type_)) return static_cast<T*>(type_->UpcastTo(Address(), target));
    return nullptr;
}

// The object as an instance of its registered runtime type.
inline Instance InstanceOf(Object& o) {
    const TypeInfo& t = o.GetType();
    // fromObject is needed because the Object part may not sit at the start of the class, while
    // the closures built by TypeBuilder expect the address of the registered type itself.
    return {t.fromObject ? t.fromObject(&o) : nullptr, &t};
}

} // namespace platform

// Declares a class's type description and its runtime type. Put it in the public part of the class
// and define `void Class::DescribeType(platform::TypeBuilder<Class>& t)` in its source file.
#define ZINTOR_REFLECT(Class)                                                                                                    \
public:                                                                                                                          \
    static void DescribeType(::platform::TypeBuilder<Class>& t);                                                                 \
    const ::platform::TypeInfo& GetType() const override { return ::platform::TypeOf<Class>(); }

// The same for a plain class that has no runtime type of its own (not derived from Object).
#define ZINTOR_REFLECT_PLAIN(Class)                                                                                              \
public:                                                                                                                          \
    static void DescribeType(::platform::TypeBuilder<Class>& t);
