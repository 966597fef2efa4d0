#!/usr/bin/env python3
"""The procedure index check on a small tree: it passes while the index in the map
lists every procedure where its function is defined, and names the fault and fails
when a listed procedure has no function, when the map leaves one out, and when the map
names the wrong file."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'procedure-index.py')

NAMES = '# the list\nFLOG\nPUBLIC public_vars\nFCINDEX\n'
FILES = {
    'src/log/flog.h': '// FLOG: the browse key handler.\nint flog(int mode);\n',
    'src/log/flog.cpp': 'int flog(int mode) {\n  return mode;\n}\n',
    'src/shell/settings.cpp': 'void public_vars(Runtime& rt) {\n}\n',
    'src/data/cindex.cpp': 'void add(Runtime& rt) {\n  rt.funcs.add_program("FCINDEX", f);\n}\n',
}
MAP = ('# Architecture\n\n## Procedure index\n\nText.\n\n| Procedure | File |\n|---|---|\n'
       '| `FCINDEX` | `src/data/cindex.cpp` |\n| `FLOG` | `src/log/flog.cpp` |\n'
       '| `PUBLIC` | `src/shell/settings.cpp` |\n\n## After\n')


def tree(root, files, names=NAMES, doc=MAP):
    for path, text in dict(files, **{'doc/procedure-names.txt': names, 'doc/architecture.md': doc}).items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), 'w') as f:
            f.write(text)


def check(root):
    done = subprocess.run([sys.executable, SCRIPT, '--check', root], capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    failures = []

    def expect(what, files, code, says, names=NAMES, doc=MAP):
        with tempfile.TemporaryDirectory() as root:
            tree(root, files, names, doc)
            got, out = check(root)
            if got != code or any(s not in out for s in says):
                failures.append('%s: exit %d, wanted %d with %s\n%s' % (what, got, code, says, out))

    expect('complete', FILES, 0, [])
    no_public = dict(FILES)
    del no_public['src/shell/settings.cpp']
    expect('a listed procedure without a function', no_public, 1, ['PUBLIC: no file of the subsystems defines'])
    with_showdoc = dict(FILES, **{'src/help/showdoc.cpp': 'void showdoc(Runtime& rt) {\n}\n'})
    expect('a listed procedure left out of the map', with_showdoc, 1, ['SHOWDOC: not in the index'],
           names=NAMES + 'SHOWDOC\n')
    expect('the wrong file in the map', FILES, 1, ['FLOG: the index says src/log/other.cpp'],
           doc=MAP.replace('src/log/flog.cpp', 'src/log/other.cpp'))
    with tempfile.TemporaryDirectory() as root:
        tree(root, with_showdoc, NAMES + 'SHOWDOC\n')
        subprocess.run([sys.executable, SCRIPT, '--write', root], check=True)
        got, out = check(root)
        with open(os.path.join(root, 'doc', 'architecture.md')) as f:
            written = f.read()
        if got != 0 or '| `SHOWDOC` | `src/help/showdoc.cpp` |' not in written or not written.endswith('## After\n'):
            failures.append('--write: exit %d\n%s\n%s' % (got, out, written))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
