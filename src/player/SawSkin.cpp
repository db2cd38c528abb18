/*
 * Gives each saw skin value its name for reflection; a new enumerator needs an entry here too.
 */
#include "player/SawSkin.h"

void DescribeType(platform::TypeBuilder<SawSkin>& t) {
    t.Value("Normal", SawSkin::Normal)
        .Value("Jagged", SawSkin::Jagged)
        .Value("Golden", SawSkin::Golden)
        .Value("Rainbow", SawSkin::Rainbow)
        .Value("Tribal", SawSkin::Tribal)
        .Value("Triangle", SawSkin::Triangle);
}
