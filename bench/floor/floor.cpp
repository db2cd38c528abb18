// The floor the game is measured against: a bare SDL2 program that opens the game's 450x800
// vsynced window, draws 60 rotated sprites from the game's own sprite files and one label in the
// game's font every frame, and nothing else. It reports what the benchmark script reads:
//   floor <assets dir> [frames]   runs that many frames (default 600) and exits
// On its first present it prints "first-present-ns <CLOCK_REALTIME ns>" to stderr.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {
long long RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor <assets dir> [frames]\n");
        return 2;
    }
    const std::string assets = argv[1];
    const long frames = argc > 2 ? std::atol(argv[2]) : 600;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, 450, 800);

    const char* files[] = {"sprites/saw_normal.png", "sprites/stick_wood_1.png", "sprites/stick_steel_1.png", "sprites/coin.png", "sprites/cloud_1.png"};
    std::vector<SDL_Texture*> textures;
    for (const char* f : files) {
        SDL_Texture* t = IMG_LoadTexture(renderer, (assets + "/" + f).c_str());
        if (t) textures.push_back(t);
    }
    if (textures.empty()) {
        std::fprintf(stderr, "floor: no sprite could be read under %s\n", assets.c_str());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont((assets + "/fonts/Mplus1-Black.otf").c_str(), 48);
    if (!font) {
        std::fprintf(stderr, "floor: %s\n", TTF_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "BEST 96", SDL_Color{255, 255, 255, 255});
    SDL_Texture* label = SDL_CreateTextureFromSurface(renderer, text);
    const SDL_Rect labelRect{(450 - text->w) / 2, 60, text->w, text->h};
    SDL_FreeSurface(text);

    bool first = true;
    for (long f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) f = frames;
        SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < 60; ++i) {
            SDL_Texture* t = textures[i % textures.size()];
            const SDL_FRect r{static_cast<float>(30 + (i % 6) * 70), static_cast<float>(120 + (i / 6) * 65), 56.f, 56.f};
            SDL_RenderCopyExF(renderer, t, nullptr, &r, std::fmod(f * 3.0 + i * 17.0, 360.0), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderCopy(renderer, label, nullptr, &labelRect);
        SDL_RenderPresent(renderer);
        if (first) {
            std::fprintf(stderr, "first-present-ns %lld\n", RealtimeNs());
            first = false;
        }
    }
    SDL_DestroyTexture(label);
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
