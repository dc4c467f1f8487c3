#!/usr/bin/env bash
# Builds the fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for the given number of seconds (default 300) on JOBS workers
# (default 4), seeded with the golden requests of the engine's tests. Logs,
# corpus and crash inputs stay in build/fuzz. Needs clang-19 and
# libclang-rt-19-dev (apt).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
duree=${1:-300}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8 --target fuzz_analyser
cd build/fuzz
mkdir -p corpus
find "$source/tests/engine/zezo/reponses" -name '*.json' -exec cp {} corpus/ \;
bin/fuzz_analyser corpus -dict="$source/fuzz/analyser.dict" -max_total_time="$duree" \
  -max_len=4096 -timeout=10 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
