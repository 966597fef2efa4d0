#!/usr/bin/env python3
"""The namespace check on a small tree: a subsystem header that declares another
layer's names ahead of its own namespace passes; one that declares its own names in
kova, or in another layer's namespace, is named and fails."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, '..', '..', 'scripts', 'check-namespaces.py')

SOUND = ('namespace kova {\nclass Runtime;\nnamespace table {\nclass Area;\n}\n}  // namespace kova\n\n'
         'namespace kova::shiplog {\n\nint flog(Runtime& rt, int mode);\n\n}  // namespace kova::shiplog\n')
CASES = [
    ('sound', SOUND, 0, ''),
    ('a procedure in kova', SOUND.replace('namespace kova::shiplog', 'namespace kova'), 1,
     'src/log/flog.h:10: in namespace kova, not kova::shiplog: int flog(Runtime& rt, int mode);'),
    ('a type in another layer', SOUND.replace('class Area;', 'class Area {};'), 1,
     'src/log/flog.h:4: in namespace kova, not kova::shiplog: class Area {};'),
]


def main():
    failures = []
    for what, header, code, says in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'src', 'log'))
            with open(os.path.join(root, 'src', 'log', 'flog.h'), 'w') as f:
                f.write(header)
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            if done.returncode != code or says not in done.stdout:
                failures.append('%s: exit %d, wanted %d with %r\n%s' % (what, done.returncode, code, says, done.stdout))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
