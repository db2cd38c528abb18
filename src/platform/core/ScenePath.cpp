/*
 * Splits a path into steps that point into the caller's text, which must outlive the result.
 */
#include "platform/core/ScenePath.h"

namespace platform {

ScenePath ScenePath::Parse(std::string_view path) {
    ScenePath p;
    p.absolute = !path.empty() && path.front() == '/';
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // "/a//./b" gives the steps a and b.
        if (!step.empty() && step != ".") p.steps.push_back(step);
    }
    return p;
}

} // namespace platform
