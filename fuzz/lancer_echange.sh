#!/usr/bin/env bash
# Runs the fuzz target of received interviews for the given number of seconds
# (default 300) on JOBS workers (default 4), seeded with pages of the
# backend's table of interviews written here: answers of every kind, notes,
# keys this questionnaire does not know, a deletion (see echange.cpp and
# commun.sh).
source "$(dirname "$0")/commun.sh" fuzz_echange "$@"
mkdir -p corpus_echange
ligne() {  # contenu
  printf '{"id":"r1","origine":"mobile","version":1,"appareil":"t","contenu":%s,"modifie_le":"2026-01-01T08:00:00.000000Z","supprime_le":null,"recu_le":"2026-01-01T08:00:01Z"}' "$1"
}
printf '[%s]' "$(ligne '{"format":1,"langue":"en","reponses":{"age":31,"satisf":4,"moyen":"9","moyen@autre":"velo","medias":["1",2],"rang":["b","a"],"grille":{"r1":"1","r2":2,"r9":"x"},"nom":"Cocody","photo":"p1"},"notes":{"nom":"note"}}')" > corpus_echange/complet
printf '[%s,%s]' "$(ligne '{"format":1}')" "$(ligne '{"format":1,"reponses":{"inconnue":[[{"a":null}]],"age":"31","medias":[[1]]}}')" > corpus_echange/rejets
printf '[%s]' "$(ligne '{"format":1,"reponses":{"nom":1e308,"age":-0.0,"satisf":1E+2},"langue":"fr","enqueteur":"x"}')" > corpus_echange/nombres
bin/fuzz_echange corpus_echange -dict="$source/fuzz/echange.dict" -max_total_time="$duree" \
  -max_len=16384 -timeout=10 -rss_limit_mb=2048 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
