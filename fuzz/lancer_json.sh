#!/usr/bin/env bash
# Runs the fuzz target of the application's JSON reader for the given number
# of seconds (default 300) on JOBS workers (default 4), seeded with the JSON
# files of the tests and of the resources and a few texts written here; the
# first byte of an input chooses the bounds (see json.cpp and commun.sh).
source "$(dirname "$0")/commun.sh" fuzz_json "$@"
mkdir -p corpus_json
i=0
while IFS= read -r -d '' f; do
  { printf '\x64'; cat "$f"; } > "corpus_json/fichier$((i++)).json"
done < <(find "$source/tests" "$source/ressources" -name '*.json' -size -64k -print0)
printf '\x64{"b":1,"a":[true,null,-3,1.5e2,"\\u00e9\\ud83d\\ude00"],"b":{"c":{}}}' > corpus_json/objet
printf '\xC3{"a":1,"b":2,"c":3,"d":4}' > corpus_json/cles
printf '\x04[[[[[1]]]]]' > corpus_json/profond
printf '\x64[1e400]' > corpus_json/nombre
bin/fuzz_json corpus_json -max_total_time="$duree" \
  -max_len=16384 -timeout=10 -rss_limit_mb=2048 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
