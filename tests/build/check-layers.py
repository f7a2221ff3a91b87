#!/usr/bin/env python3
"""The layering the build sets up holds in the sources.

   check-layers.py SOURCE_DIR LAYER_MAP

LAYER_MAP is written by the build (cmake/targets.cmake): which layer holds
which module folders and public header folders, and which layers each builds
on. Fails when a file includes a header of a layer its own does not build
on, when the module folders include each other in a cycle, or when the
layers do.
"""
import os
import re
import sys
from collections import defaultdict

root, layer_map = sys.argv[1], sys.argv[2]

uses = {}
owners = []  # (folder, layer), longest folder first
borrowed = defaultdict(set)  # layer -> private headers of a lower layer it may use
for line in open(layer_map, encoding='utf-8'):
    words = line.split()
    if not words:
        continue
    if words[0] == 'layer':
        uses[words[1]] = [w for word in words[3:] for w in word.split(';') if w]
    elif words[0] == 'borrows':
        borrowed[words[1]].add(words[2])
    elif words[0] in ('module', 'headers'):
        owners.append((words[2].rstrip('/') + '/', words[1]))
owners.sort(key=lambda o: -len(o[0]))


def layer_of(rel):
    for folder, layer in owners:
        if rel.startswith(folder):
            return layer
    return None


def module_of(rel):
    """A module folder: std/<m> with include/std/<m>, common with include/common,
    afxlite, rovik/<program>."""
    p = rel.split('/')
    if p[0] == 'include':
        p = p[1:]
    if len(p) > 2 and p[0] in ('std', 'rovik'):
        return p[0] + '/' + p[1]
    if len(p) > 1 and p[0] in ('common', 'afxlite'):
        return p[0]
    return None


def below(layer):
    seen, todo = set(), [layer]
    while todo:
        for lower in uses.get(todo.pop(), []):
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def strongly_connected(nodes, edges):
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return [g for g in groups if len(g) > 1]


files = []
for top in ('std', 'common', 'afxlite', 'rovik', 'include'):
    for d, dirs, names in os.walk(os.path.join(root, top)):
        for name in names:
            if name.endswith(('.h', '.hpp', '.cpp', '.inl', '.rc')):
                files.append(os.path.relpath(os.path.join(d, name), root).replace(os.sep, '/'))

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
failures = []
module_edges = defaultdict(set)
modules = set()
for rel in files:
    layer, module = layer_of(rel), module_of(rel)
    if module:
        modules.add(module)
    text = open(os.path.join(root, rel), encoding='utf-8', errors='replace').read()
    for name in include.findall(text):
        target = None
        for candidate in (os.path.join(os.path.dirname(rel), name), name, 'include/' + name):
            candidate = os.path.normpath(candidate).replace(os.sep, '/')
            if os.path.isfile(os.path.join(root, candidate)):
                target = candidate
                break
        if not target:
            continue
        target_layer, target_module = layer_of(target), module_of(target)
        if module and target_module and target_module != module:
            module_edges[module].add(target_module)
        if target.startswith('std/') and target_layer != layer and target not in borrowed[layer]:
            failures.append(f'private header of another layer: {rel} ({layer}) includes {target} ({target_layer})')
        elif layer and target_layer and target_layer != layer and target_layer not in below(layer):
            failures.append(f'upward include: {rel} ({layer}) includes {target} ({target_layer})')

for group in strongly_connected(modules, module_edges):
    failures.append('cycle: ' + ' '.join(group))
layer_edges = defaultdict(set, {k: set(v) for k, v in uses.items()})
for group in strongly_connected(set(uses), layer_edges):
    failures.append('layer cycle: ' + ' '.join(group))

for failure in failures:
    print(failure)
print(f'layers {len(uses)}, modules {len(modules)}, module edges '
      f'{sum(len(v) for v in module_edges.values())}, failures {len(failures)}')
sys.exit(1 if failures else 0)
