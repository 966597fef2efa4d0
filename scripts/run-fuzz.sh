#!/usr/bin/env bash
# Runs one fuzz target for $FUZZ_SECONDS over a scratch copy of its seed corpus.
# Findings land in ./findings-<target>/ of the build folder; turn each into a fixture.
set -euo pipefail
target=$1; seeds=$2
name=$(basename "$target")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "findings-$name"
[ -d "$seeds" ] && cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true
exec "$target" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="findings-$name/" -print_final_stats=1 "$work/corpus"
