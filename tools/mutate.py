#!/usr/bin/env python3
"""Plants plausible faults into a scratch copy of the tree, one at a time, and reports the
plantings that the test suite does not catch.

Each planting in tools/mutations.json names a file, a piece of its text that must occur exactly
once, the text planted in its place (or a list of such "edits" in the one file), and the tests
that should catch it: test programs (CMake targets, optionally with a GoogleTest filter), or
browser tests of the web build ({"web": "Name,Name"}, the names scripts/test-web --only takes).
For each planting the tool:

  1. brings the scratch copy up to date with the worktree (build folders and .git left out;
     unchanged files keep their times, so the scratch build stays incremental),
  2. plants the fault into the scratch copy only,
  3. builds the named test programs there (ccache, where installed, shares the compiler's work),
     or, for browser tests, the web build (scripts/build-web, in the scratch tree's build-web/),
  4. runs them (browser tests through scripts/test-web --only); a planting is caught when a
     program or a browser test fails (or the tree no longer builds, which is reported apart), and
     survives when every one passes,
  5. puts the file back from the worktree (with a fresh time, so the next build drops the fault).

The worktree itself is never written. Usage:

  tools/mutate.py                      # every planting
  tools/mutate.py --only timer- saw-   # plantings whose id starts with one of these
  tools/mutate.py --list               # the plantings, without running anything
  tools/mutate.py --scratch DIR        # default: $TMPDIR/zintor-mutate (kept between runs)
  tools/mutate.py --check              # also run each program on the unplanted tree first

Exit status: 0 when every planting is caught (or listed as equivalent), 1 when some survive,
2 on a bad list or a scratch tree that does not build unplanted.
"""
import argparse
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SKIP_DIRS = {".git", "build", "__pycache__", "node_modules"}
WEB_TESTS = ROOT / "tests" / "web" / "run.js"


def sync_tree(src: Path, dst: Path) -> None:
    """Makes dst a copy of src (without build folders); files with the same bytes are left alone."""
    dst.mkdir(parents=True, exist_ok=True)
    wanted = set()
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build")]
        rel = Path(dirpath).relative_to(src)
        (dst / rel).mkdir(parents=True, exist_ok=True)
        wanted.add(rel)
        for name in filenames:
            s = Path(dirpath) / name
            d = dst / rel / name
            wanted.add(rel / name)
            if s.is_symlink() or not s.is_file():
                continue
            if not d.exists() or not filecmp.cmp(s, d, shallow=False):
                shutil.copyfile(s, d)  # a fresh time: the build must see the change
            if d.stat().st_mode != s.stat().st_mode:
                shutil.copymode(s, d)  # the scripts stay runnable
    for dirpath, dirnames, filenames in os.walk(dst, topdown=False):
        rel = Path(dirpath).relative_to(dst)
        if rel.parts and (rel.parts[0].startswith("build") or any(p in SKIP_DIRS for p in rel.parts)):
            continue
        for name in filenames:
            if rel / name not in wanted:
                (Path(dirpath) / name).unlink()
        if rel != Path(".") and rel not in wanted:
            shutil.rmtree(dst / rel, ignore_errors=True)


def run(cmd, cwd, log, timeout=None, env=None):
    with open(log, "a") as out:
        out.write("\n$ " + " ".join(cmd) + "\n")
        out.flush()
        try:
            return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout, env=env).returncode
        except subprocess.TimeoutExpired:
            out.write("timed out\n")
            return 124


def selected_tests(program: Path, gtest_filter: str, cwd, env) -> int:
    """How many tests of the program the filter selects (a filter that selects none proves nothing)."""
    cmd = [str(program), "--gtest_list_tests"] + (["--gtest_filter=" + gtest_filter] if gtest_filter else [])
    out = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if line.startswith("  ") and line.strip())


def web_test_names() -> set:
    """The browser tests tests/web/run.js defines (its `async Name({ browser, url })` entries)."""
    import re
    return set(re.findall(r"^  async ([A-Z][A-Za-z0-9]*)\(", WEB_TESTS.read_text(), re.M))


def describe(t) -> str:
    return t["program"] if "program" in t else "test-web " + t["web"]


def load(path: Path):
    data = json.loads(path.read_text())
    seen = set()
    for m in data["plantings"]:
        for key in ("id", "file"):
            if key not in m:
                raise ValueError(f"planting {m.get('id', '?')} has no '{key}'")
        if "edits" not in m:
            if "original" not in m or "planted" not in m:
                raise ValueError(f"planting {m['id']} has neither original and planted text nor edits")
            m["edits"] = [{"original": m["original"], "planted": m["planted"]}]
        if m["id"] in seen:
            raise ValueError(f"planting {m['id']} is listed twice")
        seen.add(m["id"])
        if not m.get("equivalent") and not m.get("tests"):
            raise ValueError(f"planting {m['id']} names no test program")
        for t in m.get("tests", []):
            if ("program" in t) == ("web" in t):
                raise ValueError(f"planting {m['id']}: each test names a program or browser tests (web), not both")
        for e in m["edits"]:
            if e["original"] == e["planted"]:
                raise ValueError(f"planting {m['id']} plants what is already there")
    return data["plantings"]


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list-file", default=str(ROOT / "tools" / "mutations.json"))
    ap.add_argument("--scratch", default=str(Path(tempfile.gettempdir()) / "zintor-mutate"))
    ap.add_argument("--only", nargs="*", default=[])
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--timeout", type=int, default=900, help="seconds per test program run")
    args = ap.parse_args()

    try:
        plantings = load(Path(args.list_file))
    except (ValueError, OSError, json.JSONDecodeError) as e:
        print(f"mutate: {e}", file=sys.stderr)
        return 2
    if args.only:
        plantings = [m for m in plantings if any(m["id"].startswith(p) for p in args.only)]
    if args.list:
        for m in plantings:
            tag = "equivalent" if m.get("equivalent") else ", ".join(describe(t) for t in m["tests"])
            print(f"{m['id']:<42} {m['file']:<48} {tag}")
        return 0

    # Every planting's text must be found exactly once in the worktree as it is.
    for m in plantings:
        text = (ROOT / m["file"]).read_text()
        for e in m["edits"]:
            n = text.count(e["original"])
            if n != 1:
                print(f"mutate: planting {m['id']}: its original text occurs {n} times in {m['file']}", file=sys.stderr)
                return 2

    scratch = Path(args.scratch)
    tree, build = scratch / "tree", scratch / "build"
    log = scratch / "mutate.log"
    scratch.mkdir(parents=True, exist_ok=True)
    log.write_text("")
    started = time.time()
    print(f"scratch tree {tree}, log {log}")
    sync_tree(ROOT, tree)

    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env["CCACHE_BASEDIR"] = str(tree)
    if not (build / "build.ninja").exists():
        # ccache shares the compiler's work between plantings where it is installed.
        launcher = ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []
        rc = run(["cmake", "-S", str(tree), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                  *launcher], tree, log, env=env)
        if rc != 0:
            print("mutate: the scratch tree does not configure; see the log", file=sys.stderr)
            return 2

    programs = sorted({t["program"] for m in plantings for t in m.get("tests", []) if "program" in t})
    web = any("web" in t for m in plantings for t in m.get("tests", []))
    if web:
        # The browser tests build the web page in the scratch tree's build-web/ and take the
        # desktop program (their comparisons) from its build/: the scratch build, by a link.
        known = web_test_names()
        for m in plantings:
            for t in m.get("tests", []):
                for name in t.get("web", "").split(",") if "web" in t else []:
                    if name not in known:
                        print(f"mutate: planting {m['id']}: there is no browser test {name}", file=sys.stderr)
                        return 2
        build.mkdir(parents=True, exist_ok=True)
        if not (tree / "build").exists():
            (tree / "build").symlink_to(build)
        env["CMAKE_BUILD_PARALLEL_LEVEL"] = str(args.jobs)
        env["ZINTOR_WEB_JOBS"] = str(args.jobs)
    if programs:
        rc = run(["nice", "cmake", "--build", str(build), "-j", str(args.jobs), "--target", *programs], tree, log, env=env)
        if rc != 0:
            print("mutate: the unplanted scratch tree does not build; see the log", file=sys.stderr)
            return 2
    if web:
        if run(["nice", "cmake", "--build", str(build), "-j", str(args.jobs), "--target", "zintor"], tree, log, env=env) != 0 \
                or run(["nice", "scripts/build-web"], tree, log, env=env) != 0:
            print("mutate: the unplanted scratch tree's web build does not build; see the log", file=sys.stderr)
            return 2
    for m in plantings:
        for t in m.get("tests", []):
            if "program" in t and selected_tests(build / t["program"], t.get("filter", ""), tree, env) == 0:
                print(f"mutate: planting {m['id']}: {t['program']} {t.get('filter', '')} selects no test", file=sys.stderr)
                return 2
    if args.check:
        for p in programs:
            if run([str(build / p)], tree, log, timeout=args.timeout, env=env) != 0:
                print(f"mutate: {p} fails on the unplanted tree; see the log", file=sys.stderr)
                return 2

    caught, survived, broken, equivalent = [], [], [], []
    for i, m in enumerate(plantings, 1):
        if m.get("equivalent"):
            equivalent.append(m)
            print(f"[{i}/{len(plantings)}] {m['id']}: equivalent ({m['equivalent']})")
            continue
        target = tree / m["file"]
        original = (ROOT / m["file"]).read_text()
        t0 = time.time()
        try:
            planted = original
            for e in m["edits"]:
                planted = planted.replace(e["original"], e["planted"], 1)
            target.write_text(planted)
            progs = [t["program"] for t in m["tests"] if "program" in t]
            builds = not progs or run(["nice", "cmake", "--build", str(build), "-j", str(args.jobs), "--target", *progs],
                                      tree, log, env=env) == 0
            if builds and any("web" in t for t in m["tests"]):
                builds = run(["nice", "scripts/build-web"], tree, log, env=env) == 0
            if not builds:
                broken.append(m)
                verdict = "does not build"
            else:
                failed = []
                for t in m["tests"]:
                    if "web" in t:
                        cmd = ["nice", "scripts/test-web", "--only", t["web"]]
                    else:
                        cmd = [str(build / t["program"])]
                        if t.get("filter"):
                            cmd.append("--gtest_filter=" + t["filter"])
                        cmd.append("--gtest_brief=1")
                    if run(cmd, tree, log, timeout=args.timeout, env=env) != 0:
                        failed.append(describe(t))
                if failed:
                    caught.append(m)
                    verdict = "caught by " + ", ".join(failed)
                else:
                    survived.append(m)
                    verdict = "SURVIVES"
        finally:
            # Back to the worktree's text, with a fresh time, so that the next build recompiles it
            # (the planted version was compiled later than the worktree's file was written).
            shutil.copyfile(ROOT / m["file"], target)
            os.utime(target, None)
        print(f"[{i}/{len(plantings)}] {m['id']}: {verdict} ({time.time() - t0:.0f} s)", flush=True)

    # Leave the scratch build matching the worktree for the next run.
    if programs:
        run(["nice", "cmake", "--build", str(build), "-j", str(args.jobs), "--target", *programs], tree, log, env=env)
    if web:
        run(["nice", "scripts/build-web"], tree, log, env=env)

    print()
    print(f"{len(plantings)} plantings: {len(caught)} caught, {len(survived)} survive, "
          f"{len(broken)} do not build, {len(equivalent)} equivalent ({time.time() - started:.0f} s)")
    for m in survived:
        print(f"  survives: {m['id']} ({m['file']}) — {m.get('why', '')}")
    for m in broken:
        print(f"  does not build: {m['id']} ({m['file']})")
    return 1 if survived or broken else 0


if __name__ == "__main__":
    sys.exit(main())
