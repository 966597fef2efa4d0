#!/usr/bin/env bash
# Checks that the C++ sources keep the style of .clang-format; prints the places that
# do not and exits 1. With --fix it rewrites them in that style instead.
#   scripts/check-format.sh [--fix] [FILE...]   (no files: every tracked .cpp and .h)
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [[ "${1:-}" == "--fix" ]]; then
  fix=1
  shift
fi
format=$(command -v clang-format || true)
if [[ -z "$format" ]]; then
  echo "check-format: clang-format is not installed (scripts/deps.sh test installs it)" >&2
  exit 2
fi
if (($# > 0)); then
  files=("$@")
else
  # The layer check's fixture is a tree of placeholders, not code in the project's style.
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v '^tests/layer_check/fixture/')
fi
if ((fix)); then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi
if ! "$format" --dry-run --Werror --style=file "${files[@]}" 2> >(head -n 60 >&2); then
  echo "check-format: files differ from .clang-format; scripts/check-format.sh --fix rewrites them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files keep the style"
