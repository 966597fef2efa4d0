#!/usr/bin/env python3
"""Checks that every subsystem keeps its names in its own namespace (doc/architecture.md,
"Namespaces"): each `namespace kova...` block of a subsystem's files is the layer's
namespace or one inside it, or holds nothing but forward declarations of another
layer's names. Usage: check-namespaces.py [ROOT]. Prints each block out of place
and exits 1 when there is one.
"""
import os
import re
import sys

# The subsystem folders and their namespaces.
LAYERS = {
    'shell': 'kova::shell', 'data': 'kova::data', 'errors': 'kova::errors', 'log': 'kova::shiplog',
    'printer': 'kova::printer', 'reports': 'kova::reports', 'help': 'kova::help',
    'utilities': 'kova::utilities', 'tools': 'kova::tools',
}
OPEN = re.compile(r'^namespace (kova(?:::\w+)*) \{$')
# What a block of another layer's namespace may hold.
FORWARD = re.compile(r'^(?:(?:class|struct) \w+;|namespace \w+ \{|\}(?:  // namespace [\w:]+)?|//.*|)$')


def faults_of(path, shown, own):
    faults = []
    with open(path, errors='replace') as f:
        lines = f.read().split('\n')
    for i, line in enumerate(lines):
        m = OPEN.match(line)
        if not m or m.group(1) == own or m.group(1).startswith(own + '::'):
            continue
        depth = 1
        for j in range(i + 1, len(lines)):
            text = lines[j].strip()
            if not FORWARD.match(text):
                faults.append('%s:%d: in namespace %s, not %s: %s' % (shown, j + 1, m.group(1), own, text))
                break
            if not text.startswith('//'):
                depth += text.count('{') - text.count('}')
            if depth == 0:
                break
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    faults = []
    for folder, own in LAYERS.items():
        top = os.path.join(root, 'src', folder)
        if not os.path.isdir(top):
            continue
        for dirpath, _, files in sorted(os.walk(top)):
            for fname in sorted(files):
                if fname.endswith(('.h', '.cpp')):
                    path = os.path.join(dirpath, fname)
                    faults += faults_of(path, os.path.relpath(path, root), own)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
