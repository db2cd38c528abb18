#include "player/Currency.h"

namespace PlenkLibrary {

void DescribeType(platform::TypeBuilder<Currency>& t) {
    t.Value("Score", Currency::Score).Value("ConsecutiveNearMisses", Currency::ConsecutiveNearMisses);
    t.Value("None", static_cast<Currency>(1)); // no requirement: unlocked from the start
}

} // namespace PlenkLibrary
