/*
 * Ties each ramp direction to the text name it carries in its type description.
 */
#include "library/Movement/IncrementalType.h"

namespace PlenkLibrary::Extensions {

void DescribeType(platform::TypeBuilder<IncrementalType>& t) {
    t.Value("Increase", IncrementalType::Increase).Value("Decrease", IncrementalType::Decrease);
}

} // namespace PlenkLibrary::Extensions
