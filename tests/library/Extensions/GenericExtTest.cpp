/*
 * Checks GenericExt::RemoveAt, which copies a vector, std::array or plain array into a new vector
 * without the element at the given index and throws std::out_of_range for an index that is not
 * there.
 */
#include "library/Extensions/GenericExt.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using PlenkLibrary::Extensions::GenericExt;

namespace {

TEST(GenericExtTest, RemoveAtGivesANewShorterArray) {
    const std::vector<std::string> abc{"a", "b", "c"};
    EXPECT_EQ(GenericExt::RemoveAt(abc, 1), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(GenericExt::RemoveAt(abc, 0), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(GenericExt::RemoveAt(abc, 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(abc, (std::vector<std::string>{"a", "b", "c"})); // the input is untouched
    // Removing the sole element leaves an empty vector, not an error.
    EXPECT_TRUE(GenericExt::RemoveAt(std::array<int, 1>{7}, 0).empty());
    const int plain[] = {1, 2, 3};
    EXPECT_EQ(GenericExt::RemoveAt(plain, 2), (std::vector<int>{1, 2}));
}

TEST(GenericExtTest, RemoveAtOutsideTheArrayIsAnError) {
    const std::vector<int> three{1, 2, 3};
    const std::vector<int> empty;
    EXPECT_THROW(GenericExt::RemoveAt(three, 3), std::out_of_range);
    // A negative index must be refused and not wrap to a huge unsigned one.
    EXPECT_THROW(GenericExt::RemoveAt(three, -1), std::out_of_range);
    EXPECT_THROW(GenericExt::RemoveAt(empty, 0), std::out_of_range);
}

} // namespace
