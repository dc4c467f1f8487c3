#!/usr/bin/env bash
# Runs the fuzz target of the readers of documents for the given number of
# seconds (default 300) on JOBS workers (default 4), seeded with the
# LibreOffice documents of the tests and a few files written here; the first
# byte of an input chooses the reader (0 text, 1 PDF, 2 Word for the corpus,
# 3 to 6 Word, workbook, presentation, OpenDocument for the AI). See commun.sh.
source "$(dirname "$0")/commun.sh" fuzz_documents "$@"
mkdir -p corpus_documents
graine() {  # reader, file
  { printf "\\x$(printf %02x "$1")"; cat "$2"; } > "corpus_documents/$(basename "$2").$1"
}
for f in "$source"/tests/app/qualitatif/references/*.pdf; do graine 1 "$f"; done
graine 2 "$source/tests/app/qualitatif/references/entretien_libreoffice.docx"
graine 3 "$source/tests/app/qualitatif/references/entretien_libreoffice.docx"
graine 4 "$source/tests/app/serveur/references/classeur_libreoffice.xlsx"
graine 5 "$source/tests/app/serveur/references/diaporama_libreoffice.pptx"
graine 6 "$source/tests/app/serveur/references/entretien_libreoffice.odt"
# A 60 KB PDF whose page draws one stream of 16,000 letters 10,000 times:
# 160,000,000 characters of text, refused at the text's bound.
python3 - corpus_documents/pdf_repete <<'PY'
import sys, zlib
flux = zlib.compress(b"BT /F1 12 Tf 72 720 Td (" + b"a" * 16000 + b") Tj ET")
pdf = (b"%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
       b"2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
       b"3 0 obj << /Type /Page /Parent 2 0 R /Contents [" + b"4 0 R " * 10000 + b"] >> endobj\n"
       b"4 0 obj << /Length %d /Filter /FlateDecode >> stream\n" % len(flux) + flux + b"\nendstream endobj\n")
open(sys.argv[1], "wb").write(b"\x01" + pdf)
PY
printf '\x00\xEF\xBB\xBFun\r\ndeux caf\xE9' > corpus_documents/texte
printf '\x01%%PDF-1.4\n1 0 obj << /Type /Page /Resources << /Font << /F1 2 0 R >> >> /Contents 3 0 R >> endobj\n2 0 obj << /ToUnicode 4 0 R >> endobj\n3 0 obj << >> stream\nBT /F1 9 Tf 0 -14 Td [(a) -300 <01>] TJ (b) Tj ET\nendstream endobj\n4 0 obj << >> stream\nbegincodespacerange <00> <FF> endcodespacerange beginbfchar <01> <0041> endbfchar beginbfrange <02> <04> <0061> endbfrange\nendstream endobj\n' > corpus_documents/pdf
printf '\x02<w:document><w:body><w:p><w:r><w:t>a</w:t><w:tab/><w:br/></w:r></w:p></w:body></w:document>' > corpus_documents/word
printf '\x04<worksheet><sheetData><row><c t="s"><v>0</v></c><c t="inlineStr"><is><t>x</t></is></c></row></sheetData></worksheet>\0<sst><si><t>a</t></si></sst>\0<workbook><sheet name="F"/></workbook>' > corpus_documents/classeur
# A PDF read up to its text's bound (the seed above and its mutants) takes
# up to 11 s under the sanitizers (0.3 s without), hence the time-out.
bin/fuzz_documents corpus_documents -dict="$source/fuzz/documents.dict" -max_total_time="$duree" \
  -max_len=65536 -timeout=30 -rss_limit_mb=4096 -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
