#!/usr/bin/env python3
"""Checks that the module graph points down.

Every `#include "..."` in src/ (and bench/, fuzz/ when they are there) that names a file of another
module must name a module below it: one that MODULES lets it include, directly or through modules
in between. A facility's detail/ folder (src/platform/<facility>/detail/) holds the headers only the
facility uses: nothing outside src/platform/<facility>/ includes them (tests aside, which this check
does not read). `__EMSCRIPTEN__` may appear only in the files WEB_SWITCH_ALLOWED names. With
--graph FILE (written by CMake as build/module-graph.txt) it also checks that every module target
exists for the folders below, and links only modules it may include.

Usage: check_includes.py [--root DIR] [--graph FILE]. Exit status 1 lists every fault.
"""
import argparse
import fnmatch
import os
import re
import sys

# module: (its folders, the modules it may include directly). A module may also include whatever
# those include, down to the kernel. The game is four layers over the library, each including only
# those below it; a lower layer tells a higher one through announcements, never by an include.
MODULES = {
    # The engine layer, bottom up.
    "platform_kernel": (["src/platform/core", "src/platform/reflect", "src/platform/routine"], []),
    "platform_loop": (["src/platform/loop"], ["platform_kernel"]),
    "platform_store": (["src/platform/store"], ["platform_loop"]),
    "platform_physics": (["src/platform/physics"], ["platform_loop"]),
    "platform_scene": (["src/platform/scene"], ["platform_loop"]),
    "platform_window": (["src/platform/window"], ["platform_loop"]),
    "platform_input": (["src/platform/input"], ["platform_window"]),
    "platform_render": (["src/platform/render"], ["platform_window", "platform_scene"]),
    "platform_audio": (["src/platform/audio"], ["platform_scene"]),
    "platform_ui": (["src/platform/ui"], ["platform_render", "platform_input"]),
    "platform_app": (["src/platform/app"], ["platform_store", "platform_physics", "platform_ui", "platform_audio"]),
    # The reusable library: its root, then its folders.
    "library": (["src/library"], ["platform_app"]),
    "library_extensions": (["src/library/Extensions"], ["library"]),
    "library_player": (["src/library/Player"], ["library"]),
    "library_movement": (["src/library/Movement"], ["library_extensions"]),
    "library_puppeteer": (["src/library/Puppeteer"], ["library_extensions"]),
    "library_audio": (["src/library/Audio"], ["library_extensions"]),
    # The game, bottom up: the model, the play, the flow, the screens.
    "game_model": (["src/player"], ["library_player", "library_movement", "library_puppeteer", "library_audio"]),
    "game_play": (["src/gameplay", "src/effects", "src/audio"], ["game_model"]),
    "game_flow": (["src/game"], ["game_play"]),
    "game_screens": (["src/interface"], ["game_flow"]),
    # The composition root: nothing includes it.
    "app": (["src/app"], ["game_screens"]),
    # Programs beside the game.
    "bench": (["bench"], ["app"]),
    "fuzz_targets": (["fuzz/targets"], ["app"]),
    "fuzz": (["fuzz"], ["fuzz_targets"]),
}

# Where the web build may switch with `__EMSCRIPTEN__`: the facilities' back-end files and the
# program's entry (patterns relative to the root).
WEB_SWITCH_ALLOWED = [
    "src/app/*",
    "src/platform/app/Program.cpp",
    "src/platform/*/Sdl*",
    "src/platform/*/Web*",
    "src/platform/*/Desktop*",
    "src/platform/*/Idbfs*",
    "src/platform/*/Emscripten*",
    "src/platform/*/OpenAL*",
    "src/platform/store/PreferenceStore.cpp",
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def below(modules):
    """For each module, every module it may include (its own included)."""
    out = {}

    def walk(m, path):
        if m in out:
            return out[m]
        if m in path:
            raise SystemExit("check_includes: the table has a cycle: " + " -> ".join(path + [m]))
        reach = {m}
        for d in modules[m][1]:
            if d not in modules:
                raise SystemExit(f"check_includes: {m} names an unknown module {d}")
            reach |= walk(d, path + [m])
        out[m] = reach
        return reach

    for m in modules:
        walk(m, [])
    return out


def module_of(relpath, folders):
    """The module whose folder holds the file most closely (src/library holds only its own files)."""
    best, best_len = None, -1
    for folder, module in folders:
        if relpath.startswith(folder + "/") and len(folder) > best_len:
            best, best_len = module, len(folder)
    return best


def resolve(root, including, name):
    """The included file relative to the root: beside the including file, else from src/."""
    for base in (os.path.dirname(including), "src"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def check_sources(root, modules):
    reach = below(modules)
    folders = [(f, m) for m, (fs, _) in modules.items() for f in fs]
    faults = []
    for top in ("src", "bench", "fuzz"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")
                mod = module_of(rel, folders)
                if mod is None:
                    faults.append(f"{rel}: the file's folder is in no module of the table")
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as text:
                    for n, line in enumerate(text, 1):
                        if "__EMSCRIPTEN__" in line and not any(fnmatch.fnmatch(rel, p) for p in WEB_SWITCH_ALLOWED):
                            faults.append(f"{rel}:{n}: __EMSCRIPTEN__ outside the back-end files and the program's entry")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, rel, m.group(1))
                        if target is None:
                            continue  # not ours
                        tmod = module_of(target, folders)
                        parts = target.split("/")
                        if len(parts) > 4 and parts[:2] == ["src", "platform"] and parts[3] == "detail":
                            home = "/".join(parts[:3]) + "/"
                            if not rel.startswith(home):
                                faults.append(f"{rel}:{n}: includes {m.group(1)}, private to {home[:-1]}")
                                continue
                        if tmod is not None and tmod not in reach[mod]:
                            faults.append(f"{rel}:{n}: {mod} includes {m.group(1)} of {tmod}, which is not below it")
    return faults


def check_graph(graph_file, modules, root):
    """The build's module targets: the table's modules over the same folders, linking downwards."""
    reach = below(modules)
    faults = []
    seen = set()
    with open(graph_file, encoding="utf-8") as text:
        for line in text:
            line = line.strip()
            if not line:
                continue
            target, folders, links = (line.split("|") + ["", ""])[:3]
            seen.add(target)
            if target not in modules:
                faults.append(f"build: the module target {target} is not in the table")
                continue
            if sorted(f for f in folders.split(";") if f) != sorted(modules[target][0]):
                faults.append(f"build: {target} builds {folders}, the table says {';'.join(modules[target][0])}")
            for link in (x for x in links.split(";") if x):
                link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
                if link in modules and link not in reach[target]:
                    faults.append(f"build: {target} links {link}, which is not below it")
    for m, (fs, _) in modules.items():
        has_sources = any(os.path.isdir(os.path.join(root, f)) for f in fs)
        if m not in seen and m not in ("bench", "fuzz") and has_sources:
            faults.append(f"build: no module target {m}")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the repository (default: this tool's parent)")
    parser.add_argument("--graph", help="the build's module-graph.txt")
    args = parser.parse_args()
    faults = check_sources(args.root, MODULES)
    if args.graph:
        faults += check_graph(args.graph, MODULES, args.root)
    for f in faults:
        print(f)
    if faults:
        print(f"check_includes: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("check_includes: the modules point down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
