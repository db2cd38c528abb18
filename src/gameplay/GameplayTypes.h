#pragma once
// Makes the gameplay components known to the type registry (scene files).
void RegisterGameplayTypes();
