/*
 * Lists the saw's samplers as named fields of a serializable type, which AudioManager embeds as
 * its gameplay field.
 */
#include "audio/Gameplay.h"

void Gameplay::DescribeType(platform::TypeBuilder<Gameplay>& t) {
    t.Flags(platform::TypeFlag::Serializable)
        .Field("SteelImpact", &Gameplay::SteelImpact)
        .Field("WoodImpact", &Gameplay::WoodImpact)
        .Field("NearMiss", &Gameplay::NearMiss)
        .Field("Swing", &Gameplay::Swing)
        .Field("Death", &Gameplay::Death);
}
