#!/usr/bin/env bash
# Runs the fuzz target of the delimited text reader (CSV, TXT, TSV) for the
# given number of seconds (default 300) on JOBS workers (default 4), seeded
# with the text files of the tests and a few written here (quotes, line ends,
# byte-order marks, Windows-1252). See commun.sh.
source "$(dirname "$0")/commun.sh" fuzz_lecteur_texte "$@"
mkdir -p corpus_texte
find "$source/tests/app/donnees/references" -type f \( -name '*.csv' -o -name '*.tsv' -o -name '*.txt' \) \
  -size -64k -exec cp {} corpus_texte/ \;
printf 'id;nom;"note"\r\n1;"a ""b"" ;c";\r\n\n2;;"ouvert\n' > corpus_texte/guillemets
printf '\xef\xbb\xbfa,b\tc\n\xc3\xa9,1,2\n' > corpus_texte/marque_utf8
printf '\xff\xfea\x00;\x00b\x00\n\x001\x00;\x002\x00' > corpus_texte/utf16
printf 'l\x92\xe9t\xe9;x\n1;2\n' > corpus_texte/windows1252
bin/fuzz_lecteur_texte corpus_texte -dict="$source/fuzz/lecteur_texte.dict" -max_total_time="$duree" \
  -max_len=65536 -timeout=10 -rss_limit_mb=2048 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
