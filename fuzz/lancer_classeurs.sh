#!/usr/bin/env bash
# Runs the fuzz target of the workbook and XLSForm readers for the given
# number of seconds (default 300) on JOBS workers (default 4), seeded with the
# workbooks of the corpus folder and with a few parts written here: the target
# reads bytes that are no ZIP archive as parts separated by NUL bytes (the
# sheets "survey" and "choices", the shared strings, the styles). See commun.sh.
source "$(dirname "$0")/commun.sh" fuzz_classeurs "$@"
mkdir -p corpus_classeurs
find "$echantillons/xlsform" -name '*.xlsx' -size -200k -exec cp {} corpus_classeurs/ \;
texte() { printf '<c t="inlineStr"><is><t>%s</t></is></c>' "$@"; }
printf '%s\0%s' \
  "<worksheet><sheetData><row>$(texte type name label)</row><row>$(texte 'select_one l' q Q)</row></sheetData></worksheet>" \
  "<worksheet><sheetData><row>$(texte list_name name)</row><row>$(texte l)<c><v>1</v></c></row></sheetData></worksheet>" \
  > corpus_classeurs/xlsform
printf '%s\0\0%s\0%s' \
  '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"><v>45292.5</v></c></row></sheetData></worksheet>' \
  '<sst><si><r><t>a</t></r><r><t xml:space="preserve"> b</t></r></si></sst>' \
  '<styleSheet><numFmts><numFmt numFmtId="164" formatCode="d/m/yyyy"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>' \
  > corpus_classeurs/classeur
bin/fuzz_classeurs corpus_classeurs -dict="$source/fuzz/classeurs.dict" -max_total_time="$duree" \
  -max_len=65536 -timeout=10 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
