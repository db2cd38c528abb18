#pragma once
// The program: options, the engine with its subsystems, the scene, the loop.
namespace platform {

int RunMain(int argc, char** argv);

} // namespace platform
