#pragma once
// Where chained routines run. A chain started on some component starts each of its routines on
// the routine host, not on that component, so work that must outlive its starter (the dying saw's
// death chain) keeps running.
//
// The host is whatever the installed provider returns. The game installs its Game component once,
// before any chain can start (for example from a namespace-scope initialiser in Game.cpp, so it
// holds from start-up); the provider goes through Game's own accessor, which creates Game on
// first demand:
//
//   PlenkLibrary::RoutineHost::SetProvider([]() -> platform::Behaviour& { return *Game::Instance(); });
//
// Until a provider is installed (and after SetProvider({})), the library hosts the routines on
// a component of its own: a scene object "RoutineHost" created on first use in the active scene
// through Singleton::AssignOnCall, and created again when the scene it lived in is gone.
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace PlenkLibrary {

class RoutineHost : public platform::Behaviour {
    ZINTOR_REFLECT(RoutineHost)
public:
    using Provider = std::function<platform::Behaviour&()>;

    // Installs the host provider; an empty provider restores the library's own host.
    static void SetProvider(Provider provider);
    // The component chained routines start on now.
    static platform::Behaviour& Get();
    // The library's own host, created on first demand.
    static RoutineHost& Default();

    void OnCreate() override;

private:
    static platform::Ref<RoutineHost>& instance(); // this engine run's
};

} // namespace PlenkLibrary
