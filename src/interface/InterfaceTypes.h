#pragma once
// Makes the interface panels, the skin selector and the clouds known to the type registry.
void RegisterInterfaceTypes();
