#pragma once
// SDL_ttf's text shaper (HarfBuzz) with its buffer kept: see SdlTextShaper.cpp.
namespace platform {

// Links the kept buffer into the program; the text engine calls it when it starts. Does nothing else.
void KeepTextShaperBuffer();

} // namespace platform
