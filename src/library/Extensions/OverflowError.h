#pragma once
// Raised when an arithmetic result does not fit the number type it has to be stored in
// (the 128-bit decimal, or the magnitude of the most negative integer of a type).
#include <stdexcept>
#include <string>

namespace PlenkLibrary::Extensions {

class OverflowError : public std::overflow_error {
public:
    explicit OverflowError(const std::string& message) : std::overflow_error(message) {}
};

} // namespace PlenkLibrary::Extensions
