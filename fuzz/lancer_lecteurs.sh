#!/usr/bin/env bash
# Runs the fuzz target of the SPSS, Stata and SAS transport readers for the
# given number of seconds (default 300) on JOBS workers (default 4), seeded
# with the statistical files of the corpus folder and of the tests (see
# commun.sh).
source "$(dirname "$0")/commun.sh" fuzz_lecteurs_statistiques "$@"
mkdir -p corpus_lecteurs
find "$echantillons/stat-files" "$source/tests/app/donnees/references" -type f \
  \( -name '*.sav' -o -name '*.zsav' -o -name '*.dta' -o -name '*.xpt' -o -name '*.por' \) \
  -exec cp {} corpus_lecteurs/ \;
bin/fuzz_lecteurs_statistiques corpus_lecteurs -dict="$source/fuzz/lecteurs_statistiques.dict" \
  -max_total_time="$duree" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
