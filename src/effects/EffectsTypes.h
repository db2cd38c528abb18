#pragma once
// Makes the popup managers and popups known to the type registry (scene files).
void RegisterEffectsTypes();
