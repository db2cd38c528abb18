/*
 * Finds described types by name or C++ type, and reads, writes and calls their members on live
 * objects. A caller gets a TypeInfo from the registry, picks a MemberInfo from it by name, and
 * hands that member an Instance; UpcastTo then turns the object's pointer into one to the
 * declaring class before the stored accessor runs. Lookups return pointers into the registered
 * types' own vectors, so those types must stay alive and their vectors unchanged while results are
 * in use. The Value conversions to number and text at the end rely on the same type records.
 */
#include "platform/reflect/TypeInfo.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "platform/reflect/Reflect.h"

namespace platform {

// A member without a getter reads as an empty Value, whereas Set and Invoke throw when their
// function is absent.
Value MemberInfo::Get(Instance inst) const {
    if (!getter) return {};
    // Without a type there is nothing to convert from, so the pointer is used as it is and must
    // already point to a declaringType object.
    void* obj = inst.type ? inst.type->UpcastTo(inst.ptr, *declaringType) : inst.ptr;
    if (!obj) throw ValueError("the object is not a " + declaringType->name);
    return getter(obj);
}

std::string MemberInfo::Refuses(const Value& v) const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Bounds apply only to values that convert to a number; an empty value or, say, a string
    // passes on to the setter.
    if ((maximum == inf && minimum == -inf) || v.empty() || !v.type()->toDouble) return {};
    const double d = v.ToDouble();
    // NaN fails both comparisons, so it is refused too, with the "at least" wording. With a
    // maximum of 100, 250 gives "is at most 100, found 250".
    if (d <= maximum && d >= minimum) return {};
    const auto number = [](double x) {
        // The 1e15 limit keeps the cast within the range of long long.
        return std::fabs(x) < 1e15 && x == std::floor(x) ? fmt::format("{}", static_cast<long long>(x)) : fmt::format("{}", x);
    };
    return d > maximum ? fmt::format("{} is at most {}, found {}", name, number(maximum), number(d))
                       : fmt::format("{} is at least {}, found {}", name, number(minimum), number(d));
}

void MemberInfo::Set(Instance inst, const Value& v) const {
    if (!setter) throw ValueError("the member " + declaringType->name + "." + name + " cannot be written");
    void* obj = inst.type ? inst.type->UpcastTo(inst.ptr, *declaringType) : inst.ptr;
    if (!obj) throw ValueError("the object is not a " + declaringType->name);
    // Checked before the setter runs, so a value out of bounds leaves the object untouched.
    if (std::string why = Refuses(v); !why.empty()) throw ValueRefused(why);
    try {
        setter(obj, v);
    } catch (const std::invalid_argument& e) {
        throw ValueRefused(e.what());
    }
}

Value MemberInfo::Invoke(Instance inst, std::span<const Value> args) const {
    if (!invoker) throw ValueError("the member " + declaringType->name + "." + name + " cannot be called");
    void* obj = inst.type ? inst.type->UpcastTo(inst.ptr, *declaringType) : inst.ptr;
    if (!obj) throw ValueError("the object is not a " + declaringType->name);
    return invoker(obj, args);
}

bool TypeInfo::IsAssignableFrom(const TypeInfo& other) const {
    if (&other == this) return true;
    for (const BaseLink& b : other.bases)
        if (IsAssignableFrom(*b.type)) return true;
    return false;
}

// Walks the bases depth first, adjusting the pointer at each link, since a base subobject may lie
// at another address than the whole object. Null means that target is not among the bases, or that
// ptr was null.
void* TypeInfo::UpcastTo(void* ptr, const TypeInfo& target) const {
    if (!ptr) return nullptr;
    if (&target == this) return ptr;
    for (const BaseLink& b : bases) {
        if (void* r = b.type->UpcastTo(b.upcast(ptr), target)) return r;
    }
    return nullptr;
}

std::vector<const MemberInfo*> TypeInfo::Members(bool declaredOnly, bool includeNonPublic, bool includeStatic) const {
    std::vector<const MemberInfo*> out;
    // Only the primary base is followed here, while FindMember and FindMethod search every base.
    if (!declaredOnly && !bases.empty()) out = bases.front().type->Members(false, includeNonPublic, includeStatic);
    for (const MemberInfo& m : members) {
        if (!m.isPublic && !includeNonPublic) continue;
        if (m.isStatic && !includeStatic) continue;
        out.push_back(&m);
    }
    return out;
}

// A type's own members are tried before its bases, so a redeclared name hides the inherited one.
// Methods are skipped; FindMethod finds those by name and argument count.
const MemberInfo* TypeInfo::FindMember(std::string_view memberName) const {
    for (const MemberInfo& m : members)
        if (m.name == memberName && m.kind != MemberKind::Method) return &m;
    for (const BaseLink& b : bases)
        if (const MemberInfo* m = b.type->FindMember(memberName)) return m;
    return nullptr;
}

const MemberInfo* TypeInfo::FindMethod(std::string_view memberName, std::size_t argCount) const {
    for (const MemberInfo& m : members)
        if (m.name == memberName && m.kind == MemberKind::Method && m.parameters.size() == argCount) return &m;
    for (const BaseLink& b : bases)
        if (const MemberInfo* m = b.type->FindMethod(memberName, argCount)) return m;
    return nullptr;
}

const EnumValue* TypeInfo::FindEnum(std::string_view valueName) const {
    for (const EnumValue& e : enumValues)
        if (e.name == valueName) return &e;
    return nullptr;
}

// When several names share a value, the first in enumValues is returned.
const EnumValue* TypeInfo::FindEnum(std::int64_t value) const {
    for (const EnumValue& e : enumValues)
        if (e.value == value) return &e;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    // Built on the first call, so types can register during static initialization whatever the
    // order of the source files.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(TypeInfo& type) {
    types_.push_back(&type);
    // emplace keeps the first type added for a C++ type; a later one can still be found by name.
    if (type.cppType) byCppType_.emplace(std::type_index(*type.cppType), &type);
}

const TypeInfo* TypeRegistry::Find(const std::type_info& cppType) const {
    auto it = byCppType_.find(std::type_index(cppType));
    return it == byCppType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindOrDescribe(const std::type_info& cppType) {
    if (const TypeInfo* known = Find(cppType)) return known;
    const auto it = onDemand_.find(std::type_index(cppType));
    // The describer stays in the table and runs again on the next call unless the type has been
    // added by then.
    return it == onDemand_.end() ? nullptr : &it->second();
}

void TypeRegistry::DescribeOnDemand(const std::type_info& cppType, Describer describe) {
    onDemand_.emplace(std::type_index(cppType), describe);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    // Full names win over short ones; among short names the first described wins.
    for (TypeInfo* t : types_)
        if (t->fullName == name) return t;
    for (TypeInfo* t : types_)
        if (t->name == name) return t;
    return nullptr;
}

double Value::ToDouble() const {
    if (empty()) return 0.0;
    if (!type_->toDouble) throw ValueError("a value of type " + type_->name + " is not a number");
    return type_->toDouble(*this);
}

std::string Value::ToString() const {
    if (empty()) return "none";
    switch (type_->kind) {
    case TypeKind::Bool: return As<bool>() ? "true" : "false";
    case TypeKind::Integer: return fmt::format("{}", static_cast<long long>(ToDouble()));
    case TypeKind::Float: return fmt::format("{}", ToDouble());
    case TypeKind::String: return *static_cast<const std::string*>(Address());
    case TypeKind::Enum: {
        auto v = static_cast<std::int64_t>(ToDouble());
        if (const EnumValue* e = type_->FindEnum(v)) return e->name;
        // A number with no named value prints as itself: with Idle = 0 and Run = 1, 1 gives "Run"
        // and 7 gives "7".
        return fmt::format("{}", v);
    }
    default: return type_->name;
    }
}

namespace detail {
std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

// For "a::List<b::Item>", the "::" at index 1 sets start to 3 and the one inside the brackets is
// skipped, giving "List<b::Item>". A name without "::" comes back whole.
std::string ShortName(const std::string& fullName) {
    // The last name after "::", ignoring any inside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') start = i + 2;
    }
    return fullName.substr(start);
}
} // namespace detail

} // namespace platform
