#!/usr/bin/env bash
# Runs the engine's fuzz target for the given number of seconds (default 300)
# on JOBS workers (default 4), seeded with the golden requests of the engine's
# tests (see commun.sh).
source "$(dirname "$0")/commun.sh" fuzz_analyser "$@"
mkdir -p corpus
find "$source/tests/engine/zezo/reponses" -name '*.json' -exec cp {} corpus/ \;
bin/fuzz_analyser corpus -dict="$source/fuzz/analyser.dict" -max_total_time="$duree" \
  -max_len=4096 -timeout=10 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
