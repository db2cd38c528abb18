/*
 * Raises the error that ends EnumExt::Random when there is nothing to draw.
 */
#include "library/Extensions/EnumExt.h"

#include <stdexcept>

namespace PlenkLibrary::Extensions {

// Must not return, since Random would go on to index the empty enumValues.
void EnumExt::ThrowNoValues(const platform::TypeInfo& type) {
    throw std::out_of_range("EnumExt::Random: the enumeration " + type.name +
                            " declares no values (describe them with DescribeType)");
}

} // namespace PlenkLibrary::Extensions
