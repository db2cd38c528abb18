// A random value of an enumeration from the shared generator.
#include <gtest/gtest.h>

#include <set>

#include "library/Extensions/EnumExt.h"
#include "library/Extensions/RandomExt.h"
#include "platform/reflect/Reflect.h"

using PlenkLibrary::Extensions::EnumExt;
using PlenkLibrary::Extensions::RandomExt;

namespace enum_test {
// Values that are not 0..n-1, so a draw must go through the declared list.
enum class Material : int { Wooden = 5, Steel = 9 };
void DescribeType(platform::TypeBuilder<Material>& t) { t.Value("Wooden", Material::Wooden).Value("Steel", Material::Steel); }
enum class Undescribed { A, B };
} // namespace enum_test

namespace {
using enum_test::Material;

TEST(EnumExtTest, DrawsTheDeclaredValuesFromTheSharedGenerator) {
    RandomExt::Seed(1234);
    std::vector<Material> drawn;
    for (int i = 0; i < 64; ++i) drawn.push_back(EnumExt::Random<Material>());

    RandomExt::Seed(1234);
    for (int i = 0; i < 64; ++i) {
        const int index = RandomExt::Random()->Next(0, 2);
        EXPECT_EQ(drawn[i], index == 0 ? Material::Wooden : Material::Steel) << i;
    }
    const std::set<Material> seen(drawn.begin(), drawn.end());
    EXPECT_EQ(seen.size(), 2u);
}

TEST(EnumExtTest, AnEnumerationWithoutValuesIsAnError) {
    EXPECT_THROW(EnumExt::Random<enum_test::Undescribed>(), std::out_of_range);
}

} // namespace
