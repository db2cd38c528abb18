#pragma once
// Which members of a class a reflection search lists. A member is listed when its storage matches
// (Instance for instance members, Static for static ones) and its access matches (Public,
// NonPublic); DeclaredOnly leaves out the members the class inherits. A filter that names neither
// storage or neither access lists nothing.
//
//   MemberFilter{.Instance = true, .Public = true, .DeclaredOnly = true}
#include "platform/reflect/TypeInfo.h"

namespace PlenkLibrary::Extensions {

struct MemberFilter {
    bool Instance = false;
    bool Static = false;
    bool Public = false;
    bool NonPublic = false;
    bool DeclaredOnly = false;

    // What the searches without a filter list: public instance and static members, inherited ones
    // included.
    static constexpr MemberFilter Default() { return MemberFilter{.Instance = true, .Static = true, .Public = true}; }
    // Public instance members declared by the class itself: what a class passes to gather its own
    // members.
    static constexpr MemberFilter PublicInstanceDeclaredOnly() {
        return MemberFilter{.Instance = true, .Public = true, .DeclaredOnly = true};
    }

    // Storage and access of the member match (DeclaredOnly is decided by the listing).
    bool Accepts(const platform::MemberInfo& member) const {
        const bool storage = member.isStatic ? Static : Instance;
        const bool access = member.isPublic ? Public : NonPublic;
        return storage && access;
    }
};

} // namespace PlenkLibrary::Extensions
