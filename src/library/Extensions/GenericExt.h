#pragma once
// Array helpers.
#include <cstddef>
#include <iterator>
#include <ranges>
#include <vector>

namespace PlenkLibrary::Extensions {

struct GenericExt {
    // A new array one element shorter: the elements of array in order without the one at
    // removalIndex. The input is left unchanged. An empty array or an index outside it raises
    // std::out_of_range.
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R>
    static std::vector<std::ranges::range_value_t<R>> RemoveAt(const R& array, int removalIndex) {
        const auto count = static_cast<std::size_t>(std::ranges::size(array));
        if (removalIndex < 0 || static_cast<std::size_t>(removalIndex) >= count) {
            ThrowIndexOutOfRange(removalIndex, count);
        }
        std::vector<std::ranges::range_value_t<R>> result;
        result.reserve(count - 1);
        const auto first = std::ranges::begin(array);
        result.insert(result.end(), first, first + removalIndex);
        result.insert(result.end(), first + removalIndex + 1, first + static_cast<std::ptrdiff_t>(count));
        return result;
    }

private:
    [[noreturn]] static void ThrowIndexOutOfRange(int index, std::size_t count);
};

} // namespace PlenkLibrary::Extensions
