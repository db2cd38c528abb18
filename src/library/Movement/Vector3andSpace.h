#pragma once
// A 3D rate together with the coordinate space it is applied in. Movers hold it by reference
// (std::shared_ptr), so several movers can follow one setting: the stick spawner hands the same
// instance to every block, and changing it changes how all of them move.
#include <glm/vec3.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Movement {

class Vector3andSpace {
    ZINTOR_REFLECT_PLAIN(Vector3andSpace)
public:
    glm::vec3 value{0.f, 0.f, 0.f};
    platform::Space space = platform::Space::Self;
};

using SharedVector3andSpace = std::shared_ptr<Vector3andSpace>;

// A new setting (zero, in the object's own space) from the settings' pool: a mover made again (a
// reused clone) takes the room that the one before it gave back, and allocates nothing.
SharedVector3andSpace MakeSetting();

// Describes a `std::shared_ptr<Vector3andSpace>` member as a serialized field of type
// Vector3andSpace: scene files fill the shared instance in place (so every mover that shares it
// sees the change), and reading it hands out a reference to that instance. A member left empty is
// reported when it is read or written.
template <class C> void DescribeSharedSetting(platform::TypeBuilder<C>& t, std::string name, SharedVector3andSpace C::*member) {
    platform::MemberInfo m;
    m.name = std::move(name);
    m.kind = platform::MemberKind::Field;
    m.declaredType = &platform::TypeOf<Vector3andSpace>();
    m.declaringType = &t.info();
    m.isPublic = true;
    m.serialized = true;
    const std::string field = m.name;
    auto target = [member, field](void* obj) -> Vector3andSpace& {
        const SharedVector3andSpace& p = static_cast<C*>(obj)->*member;
        if (!p) throw std::logic_error("the movement setting " + field + " is not set");
        return *p;
    };
    m.getter = [target](void* obj) { return platform::Value::RefTo(target(obj)); };
    m.setter = [target](void* obj, const platform::Value& v) { target(obj) = v.As<Vector3andSpace>(); };
    t.info().members.push_back(std::move(m));
}

// The setting a mover uses, or a clear error when it has been left empty.
inline Vector3andSpace& RequireSetting(const SharedVector3andSpace& setting, const char* owner, const char* field) {
    if (!setting) throw std::logic_error(std::string(owner) + ": the movement setting " + field + " is not set");
    return *setting;
}

} // namespace PlenkLibrary::Movement
