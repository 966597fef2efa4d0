#!/usr/bin/env python3
"""The procedure index of doc/architecture.md: every procedure the program keeps under
its upper-case name, and the file that defines it.

The procedures are those of doc/procedure-names.txt and those a subsystem's header
names in upper case in a comment beside the function's declaration (FLOG is declared
as flog() beside "// FLOG: ..."). Each is found where a .cpp file of a subsystem
defines its function, or registers it with the Runtime by name (add_program("FCINDEX")).

Usage: procedure-index.py [--write | --check] [ROOT]
  (no option)  prints the index
  --write      puts it into doc/architecture.md in place of the one there
  --check      exits 1, naming each fault, when a listed procedure has no definition
               or the index in doc/architecture.md is not the one the sources give
"""
import os
import re
import sys

SUBSYSTEMS = ('shell', 'data', 'log', 'reports', 'printer', 'utilities', 'help', 'errors')
WORD = re.compile(r'\b([A-Z][A-Z0-9_]{2,})\b')
# Upper-case words of the comments that name a table or a built-in, not a procedure.
NOT_PROCEDURES = {'UPPER', 'LOGHEAD', 'LOGDET', 'SHIPPERS', 'CUSTOMER', 'INV'}
HEADING = '| Procedure | File |\n|---|---|\n'
ROW = re.compile(r'^\| `([A-Z_0-9]+)` \| `([^`]+)` \|$', re.M)


def read_names(path):
    """The listed procedures: {NAME: C++ function}."""
    names = {}
    with open(path) as f:
        for line in f:
            words = line.split('#', 1)[0].split()
            if words:
                names[words[0]] = words[1] if len(words) > 1 else words[0].lower()
    return names


def sources(src):
    """{path from src: text} of every .cpp of the subsystems, in subsystem order."""
    out = {}
    for sub in SUBSYSTEMS:
        folder = os.path.join(src, sub)
        if not os.path.isdir(folder):
            continue
        for fname in sorted(os.listdir(folder)):
            if fname.endswith('.cpp'):
                with open(os.path.join(folder, fname), errors='replace') as f:
                    out['%s/%s' % (sub, fname)] = f.read()
    return out


def defining_files(cpp, name, function, folder=None):
    """The files of `cpp` (those of `folder` alone when given) that define `function`
    at the top level of a file or register the procedure `name` by name."""
    definition = re.compile(r'^[A-Za-z_][\w:<>,&*\s]*?\b' + re.escape(function) + r'\([^\n]*[^;\s]\s*$', re.M)
    registration = re.compile(r'add_program\(\s*"' + re.escape(name) + r'"')
    return [path for path, text in cpp.items()
            if (folder is None or path.startswith(folder + '/')) and
            (definition.search(text) or registration.search(text))]


def commented_procedures(src, cpp):
    """{NAME: file} of the procedures the subsystems' headers name in their comments."""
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
                    where = defining_files(cpp, word, name, sub)
                    rows[word] = where[0] if where else '%s/%s' % (sub, fname)
    return rows


def index(root):
    """({NAME: file}, [listed procedures no file defines])."""
    src = os.path.join(root, 'src')
    cpp = sources(src)
    rows = commented_procedures(src, cpp)
    missing = []
    for name, function in read_names(os.path.join(root, 'doc', 'procedure-names.txt')).items():
        if name in rows:
            continue
        where = defining_files(cpp, name, function)
        if where:
            rows[name] = where[0]
        else:
            missing.append(name)
    return rows, missing


def table(rows):
    return HEADING + ''.join('| `%s` | `src/%s` |\n' % (name, rows[name]) for name in sorted(rows))


def doc_table(text):
    """The start and end of the index table in the text of doc/architecture.md."""
    start = text.find(HEADING, text.find('## Procedure index'))
    if start < 0:
        return None
    end = start + len(HEADING)
    while True:
        m = ROW.match(text, end)
        if not m:
            return start, end
        end = m.end() + 1


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    mode = next((a for a in argv[1:] if a.startswith('--')), '')
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    rows, missing = index(root)
    made = table(rows)
    doc = os.path.join(root, 'doc', 'architecture.md')
    if mode == '':
        sys.stdout.write(made)
        return 0
    with open(doc) as f:
        text = f.read()
    where = doc_table(text)
    if where is None:
        print('procedure-index: doc/architecture.md has no "## Procedure index" table')
        return 1
    if mode == '--write':
        with open(doc, 'w') as f:
            f.write(text[:where[0]] + made + text[where[1]:])
        return 1 if missing else 0
    if mode != '--check':
        print('procedure-index: unknown option %s' % mode)
        return 2
    faults = ['%s: no file of the subsystems defines %s()' % (name, name.lower()) for name in missing]
    shown = dict(ROW.findall(text[where[0]:where[1]]))
    for name in sorted(set(rows) | set(shown)):
        if name not in shown:
            faults.append('%s: not in the index of doc/architecture.md' % name)
        elif name not in rows:
            faults.append('%s: in the index, but no file defines it' % name)
        elif shown[name] != 'src/' + rows[name]:
            faults.append('%s: the index says %s, the function is in src/%s' % (name, shown[name], rows[name]))
    for fault in faults:
        print(fault)
    if faults:
        print('procedure-index: scripts/procedure-index.py --write puts the index right')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
