#pragma once
// Raised when a decimal computation would divide by zero (the float and double helpers return
// infinities or NaN instead).
#include <stdexcept>
#include <string>

namespace PlenkLibrary::Extensions {

class DivideByZeroError : public std::domain_error {
public:
    explicit DivideByZeroError(const std::string& message) : std::domain_error(message) {}
};

} // namespace PlenkLibrary::Extensions
