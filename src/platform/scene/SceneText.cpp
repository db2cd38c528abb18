/*
 * Words the messages of a failed load and works out which components a described object ends up
 * with. The text helpers return plain fragments with the file's bytes unchanged; Fail makes the
 * finished message printable and throws it. The component list is computed from type information
 * alone, so no object has to be built.
 */
#include "platform/scene/detail/SceneText.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Describe.h"

namespace platform::scene_detail {

// Messages quote the file's own text, which may be any bytes.
void Fail(const SourceLocation& where, const std::string& message) { throw SceneLoadError(where, Printable(message)); }

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string JoinNames(const std::vector<std::string>& names, const char* last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give "a, b or c", two give "a or b".
        if (i > 0) out += (i + 1 == names.size()) ? std::string(" ") + last + " " : std::string(", ");
        out += names[i];
    }
    return out;
}

namespace {
// Levenshtein distance ignoring case, kept in a single row that is overwritten for each character
// of a.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, since the next column needs it as its diagonal.
            const std::size_t up = row[j];
            const bool same =
                std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

} // namespace

std::string Suggest(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string* best = nullptr;
    // One past the allowed distance, as the test below is strict: 12 letters allow 4 edits, 3
    // letters allow 2. On a tie the earlier candidate stays.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (const std::string& c : candidates) {
        const std::size_t d = EditDistance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
        }
    }
    return best ? " (did you mean " + Quote(*best) + "?)" : "";
}

void AddWithRequirements(std::vector<const TypeInfo*>& have, const TypeInfo& type) {
    for (const TypeInfo* req : type.requiredComponents) {
        // A component of a derived type also meets the requirement.
        const bool present = std::any_of(have.begin(), have.end(), [&](const TypeInfo* h) { return req->IsAssignableFrom(*h); });
        if (!present) AddWithRequirements(have, *req);
    }
    // Added after its requirements and without a presence check, so a type described twice is
    // listed twice.
    have.push_back(&type);
}

std::vector<const TypeInfo*> BuiltComponents(const ObjectDesc& d) {
    std::vector<const TypeInfo*> have;
    for (const ComponentDesc& c : d.components)
        if (c.type) AddWithRequirements(have, *c.type);
    return have;
}

} // namespace platform::scene_detail
