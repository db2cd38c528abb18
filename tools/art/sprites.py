"""Runs every sprite generator and writes sprites.yaml."""

import os

from . import background, effects, interface, saws, sticks
from .registry import Registry


def generate_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    reg = Registry(out_dir)
    saws.generate(reg)
    sticks.generate(reg)
    effects.generate(reg)
    background.generate(reg)
    interface.generate(reg, saws.saw_normal())
    reg.write_yaml()
    known = set(e['file'] for e in reg.entries) | {'sprites.yaml'}
    for f in sorted(os.listdir(out_dir)):
        if f not in known:
            print('generate_all: note: %s in %s is not made by the generators' % (f, out_dir))
    return [e['name'] for e in reg.entries]
