#pragma once
// Makes the game frame's components known to the type registry (scene files) and installs the
// game's screen measure for the library's on-screen tests.
void RegisterGameTypes();
