#pragma once
// A property that scene files set by name through its checked setter. A setter refuses bad values
// with std::invalid_argument; through the reflection path that becomes a ValueError, which the scene
// loader reports with the file, line and column of the value.
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/reflect/Reflect.h"

namespace platform::physics_detail {

template <class T, class M, class S>
void SerializedProperty(TypeBuilder<T>& t, std::string name, M (T::*get)() const, S set) {
    t.template Property<M>(std::move(name), get, set);
    MemberInfo& m = t.info().members.back();
    m.serialized = true;
    auto checked = std::move(m.setter);
    m.setter = [checked](void* obj, const Value& v) {
        try {
            checked(obj, v);
        } catch (const std::invalid_argument& e) {
            throw ValueError(e.what());
        }
    };
}

} // namespace platform::physics_detail
