#include "player/Currency.h"

namespace PlenkLibrary {

void DescribeType(platform::TypeBuilder<Currency>& t) {
    t.Value("Score", Currency::Score).Value("ConsecutiveNearMisses", Currency::ConsecutiveNearMisses);
}

} // namespace PlenkLibrary
