#pragma once
// Searches an object's members by their type, and copies an object's properties into a new object
// of another class. The parent is any reflected object, searched as its runtime class: a platform
// Object, a plain reflected class (a polymorphic one as its own class, also when it is reached
// through a base-class reference or pointer member, and whether or not anything has described that
// class before; a class without virtual functions cannot tell, and is searched as declared), or a
// platform::Instance.
//
// Results come as MemberInfoExt's MemberValues<T> (pointers for class types, see MemberInfoExt.h),
// in the order found, depth first. Each search lists the members afresh: meant for set-up, not for
// every frame.
//
// - GetTypeValues: the members of exactly type T; no descent.
// - GetTypeValuesBranched: the same, also looking inside member objects: a member is entered when
//   its type is a non-generic, non-obsolete, non-array class of the game (not of the core library,
//   not of the engine) other than the parent's own class, its value is present, and its type is
//   neither in typesToSkip nor already entered along the way down (so the search always ends; two
//   sibling members of one class are both entered). With branchTimes, at most that many levels.
// - The ByInheritance forms match members whose type is T or derives from T.
//
// The forms without a filter list public instance and static members, inherited ones included.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/Extensions/MemberFilter.h"
#include "library/Extensions/MemberInfoExt.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Extensions {

struct ObjectExt {
    using TypeList = std::vector<const platform::TypeInfo*>;

    template <class T, class P> static MemberValues<T> GetTypeValues(P&& parent) {
        return Search<T>(AsInstance(parent), false, MemberFilter::Default(), nullptr, std::nullopt);
    }
    template <class T, class P> static MemberValues<T> GetTypeValues(P&& parent, const MemberFilter& bindingAttr) {
        return Search<T>(AsInstance(parent), false, bindingAttr, nullptr, std::nullopt);
    }

    template <class T, class P> static MemberValues<T> GetTypeValuesBranched(P&& parent, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), false, MemberFilter::Default(), &typesToSkip, std::nullopt);
    }
    template <class T, class P>
    static MemberValues<T> GetTypeValuesBranched(P&& parent, const MemberFilter& bindingAttr, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), false, bindingAttr, &typesToSkip, std::nullopt);
    }
    template <class T, class P>
    static MemberValues<T> GetTypeValuesBranched(P&& parent, int branchTimes, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), false, MemberFilter::Default(), &typesToSkip, branchTimes);
    }
    template <class T, class P> static MemberValues<T>
    GetTypeValuesBranched(P&& parent, int branchTimes, const MemberFilter& bindingAttr, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), false, bindingAttr, &typesToSkip, branchTimes);
    }

    template <class T, class P> static MemberValues<T> GetTypeValuesByInheritance(P&& parent) {
        return Search<T>(AsInstance(parent), true, MemberFilter::Default(), nullptr, std::nullopt);
    }
    template <class T, class P> static MemberValues<T> GetTypeValuesByInheritance(P&& parent, const MemberFilter& bindingAttr) {
        return Search<T>(AsInstance(parent), true, bindingAttr, nullptr, std::nullopt);
    }

    template <class T, class P> static MemberValues<T> GetTypeValuesByInheritanceBranched(P&& parent, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), true, MemberFilter::Default(), &typesToSkip, std::nullopt);
    }
    template <class T, class P> static MemberValues<T>
    GetTypeValuesByInheritanceBranched(P&& parent, const MemberFilter& bindingAttr, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), true, bindingAttr, &typesToSkip, std::nullopt);
    }
    template <class T, class P>
    static MemberValues<T> GetTypeValuesByInheritanceBranched(P&& parent, int branchTimes, const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), true, MemberFilter::Default(), &typesToSkip, branchTimes);
    }
    template <class T, class P> static MemberValues<T> GetTypeValuesByInheritanceBranched(P&& parent, int branchTimes,
                                                                                          const MemberFilter& bindingAttr,
                                                                                          const TypeList& typesToSkip) {
        return Search<T>(AsInstance(parent), true, bindingAttr, &typesToSkip, branchTimes);
    }

    // A new T (default-constructed) whose public properties take the values of the public
    // properties of the same name of parent's class, except those named in ignoredFields. A
    // property that cannot be copied (no setter on T, a value of another type, a failing read) is
    // left as constructed, and the copy goes on with the next.
    template <class T, class P>
    requires std::default_initializable<T> && std::move_constructible<T>
    static T Cast(const P& parent, const std::vector<std::string>& ignoredFields) {
        T result{};
        CopyProperties(AsInstance(const_cast<P&>(parent)), platform::Instance{&result, &platform::TypeOf<T>()}, ignoredFields);
        return result;
    }

    // The object as the searches see it: as its runtime class (a plain class that is not
    // polymorphic as its reflected class).
    template <class P> static platform::Instance AsInstance(P&& parent) {
        using D = std::remove_cvref_t<P>;
        if constexpr (std::is_same_v<D, platform::Instance>) {
            return parent;
        } else {
            static_assert(std::is_lvalue_reference_v<P>, "search a living object, not a temporary");
            if constexpr (std::is_base_of_v<platform::Object, D>) {
                return platform::InstanceOf(const_cast<D&>(parent));
            } else {
                const platform::TypeInfo& type = platform::TypeOf<D>();
                void* ptr = const_cast<D*>(&parent);
                return type.runtimeOf ? type.runtimeOf(ptr) : platform::Instance{ptr, &type};
            }
        }
    }

private:
    // What one search looks for, and where its results go.
    struct Query {
        const platform::TypeInfo* wanted;
        bool byInheritance;
        MemberFilter filter;
        void (*collect)(void* out, const platform::Value& value);
        void* out;
    };
    // Collects the matching members of parent; descends into member objects when typesToSkip is
    // given (at most branchTimes levels when that is given).
    static void Run(const Query& query, platform::Instance parent, const TypeList* typesToSkip, std::optional<int> branchTimes);

    template <class T> static MemberValues<T> Search(platform::Instance parent, bool byInheritance, const MemberFilter& filter,
                                                     const TypeList* typesToSkip, std::optional<int> branchTimes) {
        MemberValues<T> out;
        const Query query{&platform::TypeOf<T>(), byInheritance, filter,
                          [](void* o, const platform::Value& v) {
                              static_cast<MemberValues<T>*>(o)->push_back(MemberInfoExt::ToMemberValue<T>(v));
                          },
                          &out};
        Run(query, parent, typesToSkip, branchTimes);
        return out;
    }

    static void CopyProperties(platform::Instance source, platform::Instance target, const std::vector<std::string>& ignoredFields);
};

} // namespace PlenkLibrary::Extensions
