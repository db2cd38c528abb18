/*
 * Exposes the interface's samplers as named serializable fields, embedded in AudioManager as its
 * ui field.
 */
#include "audio/Ui.h"

void Ui::DescribeType(platform::TypeBuilder<Ui>& t) {
    t.Flags(platform::TypeFlag::Serializable)
        .Field("Click", &Ui::Click)
        .Field("Purchase", &Ui::Purchase)
        .Field("NewBest", &Ui::NewBest)
        .Field("IgnoredTap", &Ui::IgnoredTap);
}
