#pragma once
// Makes the movement components and their settings known to the type registry (scene files).
namespace PlenkLibrary::Movement {
void RegisterMovementTypes();
} // namespace PlenkLibrary::Movement
