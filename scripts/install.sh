#!/usr/bin/env bash
# Installs the Release build under PREFIX (staged under DESTDIR when set): the
# programs in bin/, the shipped files in share/kovalog/, the man pages in
# share/man/man1/. Says clearly when the target cannot be written, before anything
# is copied, and lists what was copied when a copy fails part way.
# Usage: scripts/install.sh BUILD_DIR PREFIX
set -uo pipefail
build=$1
prefix=$2
case "$prefix" in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path (got '$prefix')" >&2; exit 1 ;;
esac
target="${DESTDIR:-}$prefix"
# The nearest directory that exists must take a new entry, or nothing is copied. It is
# tried for real: permission bits alone say nothing to root or of read-only mounts.
for sub in bin share/kovalog share/man/man1; do
  d="$target/$sub"
  while [ ! -e "$d" ]; do d=$(dirname "$d"); done
  if [ ! -d "$d" ] || ! probe=$(mktemp -d "$d/.kova-install.XXXXXX" 2>/dev/null); then
    echo "install: cannot write to $d (for $target/$sub); nothing was installed." >&2
    echo "install: run as a user who may write there, or choose another place: make install PREFIX=\$HOME/.local" >&2
    exit 1
  fi
  rmdir "$probe"
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake --install "$build" --prefix "$prefix" 2>&1 | tee "$log"; then
  echo "install: the install failed part way; these files were already copied:" >&2
  sed -n 's/^-- \(Installing\|Up-to-date\): /  /p' "$log" >&2
  exit 1
fi
echo "install: kovalog installed in $target (run it in its data directory: cd DIR && $prefix/bin/kovalog)"
