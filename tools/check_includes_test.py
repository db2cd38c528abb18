#!/usr/bin/env python3
"""The architecture check finds includes and links that point up, on small trees of its own."""
import os
import tempfile
import unittest

import check_includes as ci


class Tree:
    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for path, text in files.items():
            full = os.path.join(self.dir.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)

    def faults(self):
        try:
            return ci.check_sources(self.dir.name, ci.MODULES)
        finally:
            self.dir.cleanup()


# One file in each of a few folders, each including only what is below it.
CLEAN = {
    "src/platform/core/Object.h": '#include "platform/reflect/Reflect.h"\n',
    "src/platform/reflect/Reflect.h": '#include "platform/core/Object.h"\n',
    "src/platform/loop/Engine.h": '#include "platform/core/Object.h"\n',
    "src/platform/window/Screen.h": '#include "platform/loop/Engine.h"\n',
    "src/platform/input/Input.h": '#include "platform/window/Screen.h"\n#include <SDL.h>\n#include "SDL_extra.h"\n',
    "src/platform/render/Renderer.cpp": '#include "platform/window/Screen.h"\n#include "Local.h"\n',
    "src/platform/render/Local.h": "",
    "src/platform/window/SdlDesktopWindow.cpp": "#ifdef __EMSCRIPTEN__\n#endif\n",
    "src/library/Singleton.h": '#include "platform/core/Object.h"\n',
    "src/library/Extensions/MathExt.h": '#include "library/Singleton.h"\n',
    "src/player/PlayerAccount.h": '#include "library/Extensions/MathExt.h"\n',
    "src/gameplay/Saw.h": '#include "player/PlayerAccount.h"\n#include "platform/input/Input.h"\n',
    "src/effects/Waft.h": '#include "gameplay/Saw.h"\n',
    "src/game/Game.h": '#include "gameplay/Saw.h"\n#include "library/Extensions/MathExt.h"\n',
    "src/interface/GUI.h": '#include "game/Game.h"\n#include "player/PlayerAccount.h"\n',
    "src/app/main.cpp": '#include "game/Game.h"\n#ifdef __EMSCRIPTEN__\n#endif\n',
}


class IncludesTest(unittest.TestCase):
    def test_a_tree_that_points_down_passes(self):
        self.assertEqual(Tree(CLEAN).faults(), [])

    def test_every_include_that_points_up_or_sideways_is_a_fault(self):
        cases = [
            ("src/platform/render/Renderer.cpp", "platform/input/Input.h", "platform_render includes"),
            ("src/platform/input/Input.h", "platform/render/Local.h", "platform_input includes"),
            ("src/platform/core/Object.h", "platform/loop/Engine.h", "platform_kernel includes"),
            ("src/platform/window/Screen.h", "platform/input/Input.h", "platform_window includes"),
            ("src/library/Singleton.h", "library/Extensions/MathExt.h", "library includes"),
            ("src/library/Extensions/MathExt.h", "game/Game.h", "library_extensions includes"),
            ("src/gameplay/Saw.h", "app/AutoplayBot.h", "game_play includes"),
            # The game's layers: the model, the play, the flow, the screens.
            ("src/player/PlayerAccount.h", "interface/GUI.h", "game_model includes"),
            ("src/player/PlayerAccount.h", "gameplay/Saw.h", "game_model includes"),
            ("src/gameplay/Saw.h", "game/Game.h", "game_play includes"),
            ("src/effects/Waft.h", "interface/GUI.h", "game_play includes"),
            ("src/game/Game.h", "interface/GUI.h", "game_flow includes"),
            ("src/interface/GUI.h", "app/AutoplayBot.h", "game_screens includes"),
        ]
        for file, include, says in cases:
            with self.subTest(file=file, include=include):
                files = dict(CLEAN)
                files["src/app/AutoplayBot.h"] = ""
                files[file] = files[file] + f'#include "{include}"\n'
                faults = Tree(files).faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(says, faults[0])
                self.assertIn(file, faults[0])

    def test_the_web_switch_only_in_back_ends_and_the_entry(self):
        for file in ("src/game/Game.h", "src/platform/window/Window.h", "src/library/Singleton.h"):
            with self.subTest(file=file):
                files = dict(CLEAN)
                files[file] = files.get(file, "") + "#if defined(__EMSCRIPTEN__)\n#endif\n"
                faults = Tree(files).faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn("__EMSCRIPTEN__", faults[0])

    def test_a_facilitys_detail_headers_are_its_own(self):
        files = dict(CLEAN)
        files["src/platform/render/detail/Batch.h"] = '#include "platform/window/Screen.h"\n'
        files["src/platform/render/Renderer.cpp"] += '#include "platform/render/detail/Batch.h"\n'
        self.assertEqual(Tree(dict(files)).faults(), [], "the facility itself may")
        cases = [
            ("src/platform/ui/UIText.h", "platform_ui"),  # a facility above
            ("src/library/Extensions/MathExt.h", "library"),
            ("src/game/Game.h", "game"),
            ("src/app/main.cpp", "app"),
        ]
        for file, _ in cases:
            with self.subTest(file=file):
                more = dict(files)
                more[file] = more.get(file, "") + '#include "platform/render/detail/Batch.h"\n'
                faults = Tree(more).faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn("private to src/platform/render", faults[0])
                self.assertIn(file, faults[0])

    def test_a_file_in_no_module_is_a_fault(self):
        files = dict(CLEAN)
        files["src/newfolder/Thing.h"] = ""
        self.assertIn("src/newfolder/Thing.h", " ".join(Tree(files).faults()))


class GraphTest(unittest.TestCase):
    def faults(self, lines):
        tree = Tree(CLEAN)
        graph = os.path.join(tree.dir.name, "module-graph.txt")
        with open(graph, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        try:
            return ci.check_graph(graph, ci.MODULES, tree.dir.name)
        finally:
            tree.dir.cleanup()

    GOOD = [
        "platform_kernel|src/platform/core;src/platform/reflect;src/platform/routine|spdlog::spdlog",
        "platform_loop|src/platform/loop|platform_kernel",
        "platform_window|src/platform/window|platform_loop;PkgConfig::SDL2",
        "platform_input|src/platform/input|platform_window",
        "platform_render|src/platform/render|platform_window",
        "library|src/library|platform_kernel",
        "library_extensions|src/library/Extensions|library",
        "game_model|src/player|library_extensions",
        "game_play|src/gameplay;src/effects;src/audio|game_model;platform_input",
        "game_flow|src/game|game_play",
        "game_screens|src/interface|game_flow",
        "app|src/app|game_screens",
    ]

    def test_the_modules_of_the_table_linking_down_pass(self):
        self.assertEqual(self.faults(self.GOOD), [])

    def test_links_up_or_sideways_and_modules_that_do_not_match_the_table_are_faults(self):
        cases = [
            ("platform_input|src/platform/input|platform_window;platform_render", "platform_input links platform_render"),
            ("platform_loop|src/platform/loop|platform_kernel;$<LINK_ONLY:platform_window>", "platform_loop links"),
            ("game_screens|src/interface|game_flow;app", "game_screens links app"),
            ("game_play|src/gameplay;src/effects;src/audio|game_model;game_flow", "game_play links game_flow"),
            ("game_model|src/player|game_screens", "game_model links game_screens"),
            ("platform_kernel|src/platform/core|spdlog::spdlog", "platform_kernel builds"),
            ("game|src/game;src/gameplay;src/player;src/interface;src/effects;src/audio|library", "not in the table"),
        ]
        for line, says in cases:
            with self.subTest(line=line):
                name = line.split("|")[0]
                lines = [l for l in self.GOOD if l.split("|")[0] != name] + [line]
                faults = self.faults(lines)
                self.assertTrue(any(says in f for f in faults), faults)

    def test_a_module_with_folders_but_no_target_is_a_fault(self):
        lines = [l for l in self.GOOD if not l.startswith("platform_window|")]
        self.assertIn("build: no module target platform_window", self.faults(lines))


if __name__ == "__main__":
    unittest.main()
