#!/usr/bin/env bash
# Builds the fuzz target of the SPSS, Stata and SAS transport readers with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs it for the
# given number of seconds (default 300) on JOBS workers (default 4), seeded
# with the statistical files of the corpus folder and of the tests. Logs,
# corpus and crash inputs stay in build/fuzz. Needs clang-19 and
# libclang-rt-19-dev (apt).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
duree=${1:-300}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8 --target fuzz_lecteurs_statistiques
corpus=$(sed -n 's/^TESSAMURO_CORPUS:PATH=//p' build/fuzz/CMakeCache.txt)
cd build/fuzz
mkdir -p corpus_lecteurs
find "$corpus/stat-files" "$source/tests/app/donnees/references" -type f \
  \( -name '*.sav' -o -name '*.zsav' -o -name '*.dta' -o -name '*.xpt' -o -name '*.por' \) \
  -exec cp {} corpus_lecteurs/ \;
bin/fuzz_lecteurs_statistiques corpus_lecteurs -dict="$source/fuzz/lecteurs_statistiques.dict" \
  -max_total_time="$duree" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
