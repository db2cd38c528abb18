#pragma once
// Makes every type the game's scene and template files can name known to the type registry: the
// engine's own facilities, the library's components and every module of the game.
// Calling it again is harmless.
void RegisterZintorTypes();
