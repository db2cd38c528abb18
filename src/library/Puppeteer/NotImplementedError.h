#pragma once
// Raised by an operation that a class declares but does not provide.
#include <stdexcept>

namespace PlenkLibrary::Puppeteer {

class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace PlenkLibrary::Puppeteer
