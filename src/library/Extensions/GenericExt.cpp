/*
 * Builds the error RemoveAt raises for a bad index.
 */
#include "library/Extensions/GenericExt.h"

#include <stdexcept>
#include <string>

namespace PlenkLibrary::Extensions {

// Must not return: RemoveAt next reserves count - 1, which would wrap around for an empty array.
void GenericExt::ThrowIndexOutOfRange(int index, std::size_t count) {
    throw std::out_of_range("cannot remove the element at index " + std::to_string(index) + " of an array of " +
                            std::to_string(count) + (count == 1 ? " element" : " elements"));
}

} // namespace PlenkLibrary::Extensions
