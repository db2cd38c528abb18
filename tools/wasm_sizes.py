#!/usr/bin/env python3
"""Where the page's code bytes go: the function bodies of a wasm file, summed per library.

Build the page once with its function names kept (link with --profiling-funcs), then

    tools/wasm_sizes.py build-web/zintor.wasm LIB.a... [--top N] [--functions N]

Each function of the wasm's name section is put down to the first archive or object given that
defines a symbol of that name (llvm-nm), so list the libraries before the game's own archives:
an inline function of a library's header is then the library's, as it is on the desktop. Names
no archive defines (emscripten's glue, functions binaryen made or merged) go by their prefix.
Prints the sections' sizes, then the code bytes per library, largest first.
"""
import argparse
import collections
import os
import re
import subprocess
import sys


def leb(data, i):
    result = shift = 0
    while True:
        b = data[i]
        i += 1
        result |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return result, i


def read_wasm(path):
    """Returns (sections [(id, name, size)], body sizes by function index, names by index, imports)."""
    data = open(path, 'rb').read()
    if data[:4] != b'\0asm':
        sys.exit(f'{path}: not a wasm file')
    sections, bodies, names = [], {}, {}
    imported = 0
    i = 8
    while i < len(data):
        sid = data[i]
        size, i = leb(data, i + 1)
        end = i + size
        name = ''
        if sid == 0:
            n, j = leb(data, i)
            name = data[j:j + n].decode('utf-8', 'replace')
            if name == 'name':
                j += n
                while j < end:
                    sub = data[j]
                    sub_size, j = leb(data, j + 1)
                    if sub == 1:
                        count, k = leb(data, j)
                        for _ in range(count):
                            idx, k = leb(data, k)
                            n, k = leb(data, k)
                            names[idx] = data[k:k + n].decode('utf-8', 'replace')
                            k += n
                    j += sub_size
        elif sid == 2:
            count, j = leb(data, i)
            for _ in range(count):
                for _ in range(2):
                    n, j = leb(data, j)
                    j += n
                kind = data[j]
                j += 1
                if kind == 0:
                    _, j = leb(data, j)
                    imported += 1
                elif kind == 1:
                    j += 1
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 2:
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 3:
                    j += 2
                elif kind == 4:
                    j += 1
                    _, j = leb(data, j)
        elif sid == 10:
            count, j = leb(data, i)
            for f in range(count):
                body, k = leb(data, j)
                bodies[imported + f] = k - j + body
                j = k + body
        sections.append((sid, name, size))
        i = end
    return sections, bodies, names


SECTION_NAMES = {0: 'custom', 1: 'type', 2: 'import', 3: 'function', 4: 'table', 5: 'memory', 6: 'global',
                 7: 'export', 8: 'start', 9: 'element', 10: 'code', 11: 'data', 12: 'datacount', 13: 'tag'}

# Names no archive claims: emscripten's and binaryen's own, by prefix.
PREFIXES = [('dynCall_', 'emscripten glue'), ('invoke_', 'emscripten glue'), ('legalstub$', 'emscripten glue'),
            ('legalfunc$', 'emscripten glue'), ('byn$', 'binaryen'), ('emscripten_', 'emscripten glue'),
            ('stackSave', 'emscripten glue'), ('stackRestore', 'emscripten glue'), ('stackAlloc', 'emscripten glue')]


def defined_symbols(path):
    # The name section holds demangled names (emscripten's --profiling-funcs): so does this.
    out = subprocess.run(['llvm-nm', '--defined-only', '--demangle', path], capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        m = re.match(r'^[0-9a-f]+ [TtWw] (.*)$', line)
        if m:
            yield m.group(1)


def label_of(path):
    base = os.path.basename(path)
    for suffix in ('.a', '.o'):
        if base.endswith(suffix):
            base = base[:-len(suffix)]
    return base[3:] if base.startswith('lib') else base


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('wasm')
    ap.add_argument('archives', nargs='*', help='archives or objects, libraries first; LABEL=PATH groups them')
    ap.add_argument('--top', type=int, default=40, help='libraries to list')
    ap.add_argument('--functions', type=int, default=0, help='also list the N largest functions')
    args = ap.parse_args()

    sections, bodies, names = read_wasm(args.wasm)
    print(f'{args.wasm}: {os.path.getsize(args.wasm):,} bytes')
    for sid, name, size in sections:
        print(f'  section {SECTION_NAMES.get(sid, sid)}{" " + name if name else ""}: {size:,}')
    if not names:
        print('(no function names: link with --profiling-funcs to see the code per library)')
        return

    owner = {}
    for item in args.archives:
        label, _, path = item.rpartition('=')
        label = label or label_of(path)
        for sym in defined_symbols(path):
            owner.setdefault(sym, label)

    per_lib = collections.Counter()
    count = collections.Counter()
    for idx, size in bodies.items():
        name = names.get(idx, '')
        lib = owner.get(name)
        if lib is None:
            lib = next((l for p, l in PREFIXES if name.startswith(p)), 'unattributed')
        per_lib[lib] += size
        count[lib] += 1
    total = sum(per_lib.values())
    print(f'\ncode bytes per library ({total:,} in {len(bodies):,} functions):')
    for lib, size in per_lib.most_common(args.top):
        print(f'  {size:>10,}  {100 * size / total:5.1f} %  {count[lib]:>6,}  {lib}')
    if args.functions:
        print(f'\nlargest functions:')
        largest = sorted(bodies.items(), key=lambda kv: -kv[1])[:args.functions]
        for idx, size in largest:
            name = names.get(idx, '?')
            print(f'  {size:>8,}  {owner.get(name, "?"):<14} {name[:110]}')


if __name__ == '__main__':
    main()
