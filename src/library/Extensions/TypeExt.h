#pragma once
// Facts about reflected types: where a type comes from, and the members a filter lists.
#include <vector>

#include "library/Extensions/MemberFilter.h"
#include "platform/reflect/TypeInfo.h"

namespace PlenkLibrary::Extensions {

struct TypeExt {
    // Defined by the language's core library (numbers, strings, standard containers).
    static bool IsSystemType(const platform::TypeInfo& type);
    // Defined by the engine (scene objects, components, vectors, colours, assets).
    static bool IsPlatformType(const platform::TypeInfo& type);

    // The members the filter lists: inherited ones first (from the root class down, each class in
    // declaration order) unless the filter is DeclaredOnly, then the class's own.
    static std::vector<const platform::MemberInfo*> GetMembers(const platform::TypeInfo& type, const MemberFilter& filter);
    // The same with MemberFilter::Default().
    static std::vector<const platform::MemberInfo*> GetMembers(const platform::TypeInfo& type);
};

} // namespace PlenkLibrary::Extensions
