/*
 * Classifies reflected types by their module and lists their members through a filter. Collect
 * does the listing by recursion into one shared output vector.
 */
#include "library/Extensions/TypeExt.h"

namespace PlenkLibrary::Extensions {

namespace {
void Collect(const platform::TypeInfo& type, const MemberFilter& filter, bool declaredOnly,
             std::vector<const platform::MemberInfo*>& out) {
    // Recursing before adding the type's own members puts the root's first. Only the first base is
    // followed, and passing false carries the walk up to the root.
    if (!declaredOnly && !type.bases.empty()) Collect(*type.bases.front().type, filter, false, out);
    for (const platform::MemberInfo& m : type.members)
        if (filter.Accepts(m)) out.push_back(&m);
}
} // namespace

bool TypeExt::IsSystemType(const platform::TypeInfo& type) { return type.module == platform::TypeModule::Core; }

bool TypeExt::IsPlatformType(const platform::TypeInfo& type) { return type.module == platform::TypeModule::Platform; }

std::vector<const platform::MemberInfo*> TypeExt::GetMembers(const platform::TypeInfo& type, const MemberFilter& filter) {
    std::vector<const platform::MemberInfo*> out;
    Collect(type, filter, filter.DeclaredOnly, out);
    return out;
}

std::vector<const platform::MemberInfo*> TypeExt::GetMembers(const platform::TypeInfo& type) {
    return GetMembers(type, MemberFilter::Default());
}

} // namespace PlenkLibrary::Extensions
