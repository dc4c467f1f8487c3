#!/usr/bin/env bash
# Builds a fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for the given number of seconds (default 300) on JOBS workers
# (default 4). The target is "analyser" (the engine, seeded with the golden
# requests of its tests; the default) or "lecteurs" (the workbook and XLSForm
# readers, seeded with the sample workbooks and a few hand-made parts).
# Logs, corpus and crash inputs stay in build/fuzz. Needs clang-19 and
# libclang-rt-19-dev (apt).
#   fuzz/lancer.sh [seconds] [analyser|lecteurs]
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
duree=${1:-300}
cible=${2:-analyser}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8 --target "fuzz_$cible"
cd build/fuzz
case "$cible" in
  analyser)
    mkdir -p corpus
    find "$source/tests/engine/zezo/reponses" -name '*.json' -exec cp {} corpus/ \;
    bin/fuzz_analyser corpus -dict="$source/fuzz/analyser.dict" -max_total_time="$duree" \
      -max_len=4096 -timeout=10 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
    ;;
  lecteurs)
    mkdir -p corpus-lecteurs
    for echantillons in "$source/../shared/corpus/xlsform" "$source/../../shared/corpus/xlsform"; do
      [ -d "$echantillons" ] && find "$echantillons" -name '*.xlsx' -size -200k -exec cp {} corpus-lecteurs/ \;
    done
    # Parts separated by NUL bytes: survey, choices, shared strings, styles.
    printf '%s\0%s' \
      '<worksheet><sheetData><row><c t="inlineStr"><is><t>type</t></is></c><c t="inlineStr"><is><t>name</t></is></c><c t="inlineStr"><is><t>label</t></is></c></row><row><c t="inlineStr"><is><t>select_one l</t></is></c><c t="inlineStr"><is><t>q</t></is></c><c t="inlineStr"><is><t>Q</t></is></c></row></sheetData></worksheet>' \
      '<worksheet><sheetData><row><c t="inlineStr"><is><t>list_name</t></is></c><c t="inlineStr"><is><t>name</t></is></c></row><row><c t="inlineStr"><is><t>l</t></is></c><c><v>1</v></c></row></sheetData></worksheet>' \
      > corpus-lecteurs/xlsform-amorce
    printf '%s\0\0%s\0%s' \
      '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"><v>45292.5</v></c></row></sheetData></worksheet>' \
      '<sst><si><r><t>a</t></r><r><t xml:space="preserve"> b</t></r></si></sst>' \
      '<styleSheet><numFmts><numFmt numFmtId="164" formatCode="d/m/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>' \
      > corpus-lecteurs/classeur-amorce
    bin/fuzz_lecteurs corpus-lecteurs -dict="$source/fuzz/lecteurs.dict" -max_total_time="$duree" \
      -max_len=65536 -timeout=10 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
    ;;
  *)
    echo "cible inconnue : $cible (analyser ou lecteurs)" >&2
    exit 2
    ;;
esac
