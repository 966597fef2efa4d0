#!/usr/bin/env bash
# Makes sure the build and test dependencies are installed. Installs the missing
# Debian packages when running as root with apt-get; otherwise prints the command.
# Usage: scripts/deps.sh [build|test|bench|package]
set -euo pipefail
what=${1:-test}

need=(cmake ninja-build g++ libncurses-dev libgtest-dev libgmock-dev)
case "$what" in
  test)  need+=(clang clang-format libclang-rt-14-dev tmux python3-dbfread gdal-bin shapelib python3-dbf) ;;
  bench) need+=(libbenchmark-dev sqlite3 dbview gdal-bin time tmux procps valgrind) ;;
  build) need+=(libbenchmark-dev) ;;
  package) need+=(dpkg-dev) ;;
esac

missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Builds of several checkouts may run at once: one install at a time, each waiting
  # for the package manager's own lock rather than failing on it.
  exec 9>/tmp/kova-deps.lock
  flock 9
  if ! apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" >/tmp/kova-deps.log 2>&1; then
    apt-get -o DPkg::Lock::Timeout=600 update >>/tmp/kova-deps.log 2>&1 || true
    if ! apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" >>/tmp/kova-deps.log 2>&1; then
      tail -n 20 /tmp/kova-deps.log >&2
      echo "deps: could not install; run as root: apt-get update && $cmd" >&2
      exit 1
    fi
  fi
  exit 0
fi
echo "deps: missing packages. Run as root: apt-get update && $cmd" >&2
exit 1
