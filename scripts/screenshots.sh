#!/usr/bin/env bash
# Writes the README's pictures of the program's screens (doc/screens/*.svg) from a
# scripted session of the current build, so they stay true as the program changes.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target kovashot
"$build/kovashot" doc/screens > /dev/null
ls doc/screens/*.svg
