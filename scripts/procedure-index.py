#!/usr/bin/env python3
"""Prints the procedure index of doc/architecture.md: every procedure the program keeps
under its upper-case name, and the file that defines it.

A procedure is a function whose header names it in upper case in a comment (FLOG is
declared as flog() beside "// FLOG: ..."). Usage: scripts/procedure-index.py [SRC]
"""
import os
import re
import sys

SUBSYSTEMS = ('shell', 'data', 'log', 'reports', 'printer', 'utilities', 'help', 'errors')
WORD = re.compile(r'\b([A-Z][A-Z0-9_]{2,})\b')
# Upper-case words of the comments that name a table or a built-in, not a procedure.
NOT_PROCEDURES = {'UPPER', 'LOGHEAD', 'LOGDET', 'SHIPPERS', 'CUSTOMER', 'INV'}


def definitions(folder, name):
    """The .cpp files of `folder` that define the function `name`."""
    pattern = re.compile(r'^[A-Za-z_][\w:<>,&*\s]*?\b' + re.escape(name) + r'\([^\n]*[^;\s]\s*$', re.M)
    files = []
    for fname in sorted(os.listdir(folder)):
        if fname.endswith('.cpp'):
            with open(os.path.join(folder, fname), errors='replace') as f:
                if pattern.search(f.read()):
                    files.append(fname)
    return files


def index(src):
    rows = {}
    for sub in SUBSYSTEMS:
        folder = os.path.join(src, sub)
        if not os.path.isdir(folder):
            continue
        for fname in sorted(os.listdir(folder)):
            if not fname.endswith('.h'):
                continue
            with open(os.path.join(folder, fname), errors='replace') as f:
                text = f.read()
            comments = ' '.join(line.split('//', 1)[1] for line in text.splitlines() if '//' in line)
            declared = set(re.findall(r'\b([a-z][a-z0-9_]*)\(', text))
            for word in set(WORD.findall(comments)):
                name = word.lower()
                if name in declared and word not in rows and word not in NOT_PROCEDURES:
                    where = definitions(folder, name)
                    rows[word] = '%s/%s' % (sub, where[0]) if where else '%s/%s' % (sub, fname)
    return rows


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
    rows = index(src)
    print('| Procedure | File |')
    print('|---|---|')
    for word in sorted(rows):
        print('| `%s` | `src/%s` |' % (word, rows[word]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
