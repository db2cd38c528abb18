/*
 * Serves the singleton template with the parts that need no template parameter: a readable class
 * name from type information, and the log messages for its two misuse cases.
 */
#include "library/Singleton.h"

#include "platform/core/Log.h"

namespace PlenkLibrary::singleton_detail {

std::string ShortClassName(const std::type_info& type) {
    return platform::detail::ShortName(platform::detail::Demangle(type.name()));
}

void ReportEmptyObject(const std::string& className) {
    platform::Log::Error("Attempt to create Singleton of type {} but the object is null. "
                         "The obj and instance parameters may have been swapped.",
                         className);
}

// Only logs; AssignOnAwake itself destroys the duplicate afterwards.
void ReportDuplicate(const std::string& className) {
    platform::Log::Warning("Attempt to decalre Singleton of type {} multiple times.", className);
}

} // namespace PlenkLibrary::singleton_detail
