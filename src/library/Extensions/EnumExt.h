#pragma once
// A random value of an enumeration, drawn from the library's shared generator.
#include <string>
#include <type_traits>

#include "library/Extensions/RandomExt.h"
#include "platform/reflect/Reflect.h"

namespace PlenkLibrary::Extensions {

struct EnumExt {
    // One of E's declared values (its type description, in declaration order), each with the same
    // chance: the index is the shared generator's integer draw from [0, count). An enumeration
    // that declares no values raises std::out_of_range.
    template <class E> static E Random() {
        static_assert(std::is_enum_v<E>, "Enum must be an enumerated type");
        const platform::TypeInfo& type = platform::TypeOf<E>();
        if (type.enumValues.empty()) ThrowNoValues(type);
        const int index = RandomExt::Random()->Next(0, static_cast<int>(type.enumValues.size()));
        return static_cast<E>(type.enumValues[static_cast<std::size_t>(index)].value);
    }

private:
    [[noreturn]] static void ThrowNoValues(const platform::TypeInfo& type);
};

} // namespace PlenkLibrary::Extensions
