#include "library/Extensions/ObjectExt.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "library/Extensions/TypeExt.h"

namespace PlenkLibrary::Extensions {

namespace {
bool Contains(const ObjectExt::TypeList& types, const platform::TypeInfo* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The member's object when the search may enter it: its type is a non-generic, non-obsolete,
// non-array class other than the parent's own, of the game rather than of the core library or
// the engine, and its value is present (and held in place, not copied). Any error while deciding
// means "do not enter".
platform::Instance BranchInto(const platform::MemberInfo& member, platform::Instance parent) noexcept {
    try {
        const platform::TypeInfo& type = MemberInfoExt::GetTypeExt(member);
        if (type.Is(platform::TypeFlag::Generic) || type.Is(platform::TypeFlag::Obsolete)) return {};
        if (&type == parent.type || type.Is(platform::TypeFlag::Array)) return {};
        if (!type.Is(platform::TypeFlag::Class) || type.Is(platform::TypeFlag::Interface)) return {};
        const platform::Instance child = MemberInfoExt::Referent(MemberInfoExt::GetValue(member, parent));
        if (!child || TypeExt::IsSystemType(type)) return {};
        return TypeExt::IsPlatformType(type) ? platform::Instance{} : child;
    } catch (...) {
        return {};
    }
}
} // namespace

void ObjectExt::Run(const Query& query, platform::Instance parent, const TypeList* typesToSkip, std::optional<int> branchTimes) {
    if (!parent || parent.type == nullptr)
        throw std::invalid_argument("ObjectExt: the search needs an object of a reflected type");
    for (const platform::MemberInfo* member : TypeExt::GetMembers(*parent.type, query.filter)) {
        const platform::TypeInfo& type = MemberInfoExt::GetTypeExt(*member);
        const bool matches = query.byInheritance ? query.wanted->IsAssignableFrom(type) : &type == query.wanted;
        if (matches) {
            query.collect(query.out, MemberInfoExt::GetValue(*member, parent));
            continue;
        }
        if (typesToSkip == nullptr || Contains(*typesToSkip, &type)) continue;
        if (branchTimes && *branchTimes <= 0) continue;
        const platform::Instance child = BranchInto(*member, parent);
        if (!child) continue;
        TypeList along = *typesToSkip; // the caller's list stays as it was
        along.push_back(&type);
        Run(query, child, &along, branchTimes ? std::optional<int>(*branchTimes - 1) : std::nullopt);
    }
}

void ObjectExt::CopyProperties(platform::Instance source, platform::Instance target, const std::vector<std::string>& ignoredFields) {
    if (!source || source.type == nullptr) throw std::invalid_argument("ObjectExt::Cast needs an object of a reflected type");
    const auto targetMembers = TypeExt::GetMembers(*target.type);
    for (const platform::MemberInfo* from : TypeExt::GetMembers(*source.type)) {
        if (from->kind != platform::MemberKind::Property) continue;
        if (std::find(ignoredFields.begin(), ignoredFields.end(), from->name) != ignoredFields.end()) continue;
        // The most derived property of that name (inherited ones are listed first).
        const platform::MemberInfo* to = nullptr;
        for (const platform::MemberInfo* m : targetMembers)
            if (m->kind == platform::MemberKind::Property && m->name == from->name) to = m;
        if (to == nullptr) continue;
        try {
            MemberInfoExt::SetValue(*to, target, MemberInfoExt::GetValue(*from, source));
        } catch (const std::exception&) {
            // This property is not copied; the others still are.
        }
    }
}

} // namespace PlenkLibrary::Extensions
