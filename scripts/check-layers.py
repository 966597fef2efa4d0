#!/usr/bin/env python3
"""Checks every #include "..." of the sources against the layer graph the build declares.

A file belongs to the layer whose folder holds it (the deepest one). It may include its
own layer's headers and those of the layers below it: the ones its layer links to,
directly or through them. Headers in an internal/ folder belong to their layer alone
(and to that layer's tests). Usage: check-layers.py LAYERS_FILE SOURCE_ROOT
LAYERS_FILE holds one line a layer folder: the layer's name, the folder (from SOURCE_ROOT),
and the layers it links to, separated by tabs; a layer may have several folders. Prints each wrong-way include and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = ('.h', '.hpp', '.cpp', '.cc')


def read_layers(path):
    layers = {}
    with open(path) as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) < 2 or not parts[0]:
                continue
            name, folder = parts[0], parts[1].strip('/')
            deps = parts[2].split() if len(parts) > 2 else []
            folders, links = layers.setdefault(name, ([], []))
            folders.append(folder)
            links.extend(d for d in deps if d not in links)
    return layers


def below(layers, name):
    """The layers `name` may use: everything it links to, directly or not."""
    seen, todo = set(), list(layers[name][1])
    while todo:
        dep = todo.pop()
        if dep in seen or dep not in layers:
            continue
        seen.add(dep)
        todo.extend(layers[dep][1])
    return seen


def owner(folders, rel):
    """The layer of the deepest declared folder holding `rel`, or None."""
    best = None
    for folder, name in folders:
        if (rel == folder or rel.startswith(folder + '/') or folder == '') and (
                best is None or len(folder) > len(best[0])):
            best = (folder, name)
    return best


def resolve(root, including, header, search):
    """The include as a path from `root`: beside the including file, else on the search roots."""
    here = os.path.normpath(os.path.join(os.path.dirname(including), header))
    if os.path.isfile(os.path.join(root, here)):
        return here
    for base in search:
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(layers, root):
    folders = [(folder, name) for name, (owned, _) in layers.items() for folder in owned]
    faults = []
    for folder, name in folders:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for fname in sorted(files):
                if not fname.endswith(SOURCES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, fname), root)
                if owner(folders, rel)[1] != name:
                    continue  # a deeper layer's file, checked as that layer's
                allowed = below(layers, name) | {name}
                with open(os.path.join(root, rel), errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, rel, m.group(1), ('src', 'tests'))
                        where = '%s:%d: #include "%s"' % (rel, number, m.group(1))
                        if target is None:
                            faults.append(where + ': no such header in the tree')
                            continue
                        found = owner(folders, target)
                        if found is None:
                            faults.append(where + ': the header belongs to no layer')
                            continue
                        to_folder, to = found
                        if to not in allowed:
                            faults.append('%s: layer %s may not use layer %s (it uses: %s)' % (
                                where, name, to, ' '.join(sorted(allowed - {name})) or 'nothing'))
                        elif '/internal/' in '/' + target and to != name and name != 'test_' + to:
                            faults.append('%s: %s is internal to layer %s' % (where, target, to))
    return faults


def main(argv):
    if len(argv) != 3:
        sys.stderr.write('usage: check-layers.py LAYERS_FILE SOURCE_ROOT\n')
        return 2
    layers = read_layers(argv[1])
    if not layers:
        sys.stderr.write('check-layers: no layers in %s\n' % argv[1])
        return 2
    faults = check(layers, argv[2])
    for fault in faults:
        print(fault)
    if faults:
        print('check-layers: %d include(s) against the layer graph' % len(faults))
        return 1
    print('check-layers: %d layers, every include goes downward' % len(layers))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
