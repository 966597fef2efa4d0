#!/usr/bin/env python3
"""The layer check on a two-layer tree: it names each wrong-way, internal and missing
include, passes the rest, and fails; on the tree with those removed it passes."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, '..', '..', 'scripts', 'check-layers.py')
FIXTURE = os.path.join(HERE, 'fixture')


def run(root):
    done = subprocess.run([sys.executable, CHECK, os.path.join(root, 'layers.tsv'), root],
                          capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    code, out = run(FIXTURE)
    faults = sorted(line.split(': ', 1)[0] for line in out.splitlines() if not line.startswith('check-layers'))
    expected = [
        'src/high/high.cpp:2',  # another layer's internal header
        'src/high/high.cpp:3',  # no such header
        'src/low/upward.cpp:1',  # low may not use high
    ]
    ok = code == 1 and faults == expected
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, 'tree')
        shutil.copytree(FIXTURE, clean)
        os.remove(os.path.join(clean, 'src', 'low', 'upward.cpp'))
        with open(os.path.join(clean, 'src', 'high', 'high.cpp'), 'w') as f:
            f.write('#include "high.h"\n#include "low/low.h"\n')
        clean_code, clean_out = run(clean)
        ok = ok and clean_code == 0
    if not ok:
        print('faulty tree: exit %d\n%s\nclean tree: exit %d\n%s' % (code, out, clean_code, clean_out))
        return 1
    print('the layer check names the three faults and passes the clean tree')
    return 0


if __name__ == '__main__':
    sys.exit(main())
