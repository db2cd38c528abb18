/*
 * Picks the component that routines start on: an installed provider is asked afresh at each call,
 * and without one the library's own singleton host is used, created on demand.
 */
#include "library/RoutineHost.h"

#include <utility>

#include "library/Singleton.h"

namespace PlenkLibrary {

platform::Ref<RoutineHost>& RoutineHost::instance() { return Singleton<RoutineHost>::Slot(); }

namespace {
// Function-local, so a provider installed during static initialisation of another file finds it.
RoutineHost::Provider& InstalledProvider() {
    static RoutineHost::Provider provider;
    return provider;
}
} // namespace

void RoutineHost::DescribeType(platform::TypeBuilder<RoutineHost>& t) { t.Base<platform::Behaviour>(); }

void RoutineHost::SetProvider(Provider provider) { InstalledProvider() = std::move(provider); }

platform::Behaviour& RoutineHost::Get() {
    const Provider& provider = InstalledProvider();
    if (provider) return provider();
    return Default();
}

RoutineHost& RoutineHost::Default() {
    Singleton<RoutineHost>::AssignOnCall(instance());
    return *instance();
}

// When AssignOnCall creates the host, this hook runs inside AddComponent and fills the slot first;
// the assignment that follows there stores the same component.
void RoutineHost::OnCreate() { Singleton<RoutineHost>::AssignOnAwake(this, instance()); }

} // namespace PlenkLibrary
