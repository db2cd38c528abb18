/*
 * Turns reflected members and their values into types and object addresses that the member
 * searches can compare and follow. GetTypeExt reduces a member's declared type to the class it
 * holds, and GetValue and SetValue pass on to the registry's accessors. A value read that way is
 * then resolved through its type's kind: Referent gives an instance of the runtime class and
 * answers a copy with an empty one, while TargetOf and ObjectOf convert to a requested class and
 * throw for a copy or an unrelated class. The only state kept here is the array type built once by
 * ObjectArrayType.
 */
#include "library/Extensions/MemberInfoExt.h"

#include <stdexcept>

namespace PlenkLibrary::Extensions {

namespace {
using platform::MemberKind;
using platform::TypeKind;

// The element check lets GetTypeExt dereference element without a test of its own; a pointer type
// without one is reported as itself.
bool HoldsTarget(const platform::TypeInfo& type) {
    return (type.kind == TypeKind::Pointer || type.kind == TypeKind::ObjectRef) && type.element != nullptr;
}

[[noreturn]] void ThrowCopy(const platform::Value& value, const platform::TypeInfo& wanted) {
    throw platform::ValueError("a " + value.type()->name + " handed out by copy cannot be referred to as " + wanted.name);
}

// An object of a registered type as an instance of its runtime class, when the registry knows it.
platform::Instance RuntimeInstance(void* ptr, const platform::TypeInfo& type) {
    // Platform objects are tried first, because a destroyed one must come back as absent before
    // its runtime class is asked for. When the upcast gives null, the plain class route below
    // still applies.
    if (type.fromObject) {
        if (void* object = type.UpcastTo(ptr, platform::TypeOf<platform::Object>())) {
            auto* o = static_cast<platform::Object*>(object);
            if (!o->IsAlive()) return {};
            return platform::InstanceOf(*o);
        }
    }
    if (type.runtimeOf) return type.runtimeOf(ptr);
    // With no runtime lookup registered, the declared type is the best answer there is.
    return {ptr, &type};
}
} // namespace

const platform::TypeInfo& MemberInfoExt::GetTypeExt(const platform::MemberInfo& member) {
    switch (member.kind) {
    case MemberKind::Field:
    case MemberKind::Property:
    case MemberKind::Event:
        if (member.declaredType == nullptr) return platform::TypeOf<platform::Object>();
        // Members declared as T, T* and Ref<T> all yield the same TypeInfo address here, which is
        // why GetValues can match them with one pointer comparison.
        if (HoldsTarget(*member.declaredType)) return *member.declaredType->element;
        return *member.declaredType;
    case MemberKind::NestedType: return ObjectArrayType();
    default: return platform::TypeOf<platform::Object>();
    }
}

platform::Value MemberInfoExt::GetValue(const platform::MemberInfo& member, platform::Instance obj) {
    // Checked before the kind, so an empty instance throws even for a method, which would
    // otherwise just give an empty value.
    RequireObject(obj, "GetValue");
    if (member.kind == MemberKind::Field || member.kind == MemberKind::Property) return member.Get(obj);
    return {};
}

void MemberInfoExt::SetValue(const platform::MemberInfo& member, platform::Instance obj, const platform::Value& value) {
    RequireObject(obj, "SetValue");
    if (member.kind == MemberKind::Field || member.kind == MemberKind::Property) member.Set(obj, value);
}

platform::Instance MemberInfoExt::Referent(const platform::Value& value) {
    if (value.empty()) return {};
    const platform::TypeInfo& type = *value.type();
    if (type.kind == TypeKind::ObjectRef) {
        platform::Object* o = type.objectOf ? type.objectOf(value) : nullptr;
        return o ? platform::InstanceOf(*o) : platform::Instance{};
    }
    if (type.kind == TypeKind::Pointer) {
        void* target = type.targetOf ? type.targetOf(value) : nullptr;
        if (target == nullptr || type.element == nullptr) return {};
        return RuntimeInstance(target, *type.element);
    }
    if (!value.isReference()) return {};
    return RuntimeInstance(value.Address(), type);
}

const platform::TypeInfo& MemberInfoExt::ObjectArrayType() {
    // Types are compared by address, so there must be a single instance; the local static is built
    // on first use and lives on. Its Array flag keeps the branched search from entering such
    // members.
    static const platform::TypeInfo type = [] {
        platform::TypeInfo t;
        t.name = "Object[]";
        t.fullName = "platform::Object[]";
        t.kind = TypeKind::Other;
        t.module = platform::TypeModule::Core;
        t.flags = platform::TypeFlag::Array | platform::TypeFlag::Class;
        t.element = &platform::TypeOf<platform::Object>();
        return t;
    }();
    return type;
}

void* MemberInfoExt::TargetOf(const platform::Value& value, const platform::TypeInfo& wanted) {
    if (value.empty()) return nullptr;
    const platform::TypeInfo& type = *value.type();
    void* ptr = nullptr;
    const platform::TypeInfo* from = &type;
    if (type.kind == TypeKind::ObjectRef) {
        platform::Object* o = type.objectOf ? type.objectOf(value) : nullptr;
        if (o == nullptr) return nullptr;
        // Pointer and type are taken together from the runtime instance, since the upcast below
        // has to start from the class that the address really belongs to.
        const platform::Instance inst = platform::InstanceOf(*o);
        ptr = inst.ptr;
        from = inst.type;
    } else if (type.kind == TypeKind::Pointer) {
        ptr = type.targetOf ? type.targetOf(value) : nullptr;
        if (ptr == nullptr) return nullptr;
        from = type.element;
    } else if (value.isReference()) {
        ptr = value.Address();
    } else {
        ThrowCopy(value, wanted);
    }
    // Absent values have returned by now, so null here is reported as a class mismatch. Use the
    // converted address, not ptr: a base class may sit at another offset within the object.
    void* converted = from ? from->UpcastTo(ptr, wanted) : nullptr;
    if (converted == nullptr) ThrowNotA(value, wanted);
    return converted;
}

platform::Object* MemberInfoExt::ObjectOf(const platform::Value& value) {
    if (value.empty()) return nullptr;
    const platform::TypeInfo& type = *value.type();
    if (type.kind == TypeKind::ObjectRef) return type.objectOf ? type.objectOf(value) : nullptr;
    void* ptr = nullptr;
    const platform::TypeInfo* from = &type;
    if (type.kind == TypeKind::Pointer) {
        ptr = type.targetOf ? type.targetOf(value) : nullptr;
        if (ptr == nullptr) return nullptr;
        from = type.element;
    } else if (value.isReference()) {
        ptr = value.Address();
    } else {
        ThrowCopy(value, platform::TypeOf<platform::Object>());
    }
    void* object = from ? from->UpcastTo(ptr, platform::TypeOf<platform::Object>()) : nullptr;
    if (object == nullptr) ThrowNotA(value, platform::TypeOf<platform::Object>());
    // The cast from void* is valid only because UpcastTo was asked for Object itself.
    auto* o = static_cast<platform::Object*>(object);
    return o->IsAlive() ? o : nullptr;
}

void MemberInfoExt::ThrowNotA(const platform::Value& value, const platform::TypeInfo& wanted) {
    throw platform::ValueError("a value of type " + (value.type() ? value.type()->name : std::string("none")) +
                               " cannot be read as " + wanted.name);
}

void MemberInfoExt::RequireObject(platform::Instance obj, const char* operation) {
    if (!obj || obj.type == nullptr)
        throw std::invalid_argument(std::string("MemberInfoExt::") + operation + " needs an object of a reflected type");
}

} // namespace PlenkLibrary::Extensions
