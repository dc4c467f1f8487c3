#!/usr/bin/env bash
# Makes the LibreOffice references of the report's and the Markdown texts'
# Word writers: the tests RapportWord.PaquetDeLExempleDansLOrdre and
# MarkdownWord.PaquetEtParties write the sample report and the sample answer
# in the build folder; this script keeps each document and the text
# LibreOffice Writer lays out from it (converted to PDF, then read by
# pdftotext), which RapportWord.LuParLibreOffice and
# MarkdownWord.LuParLibreOffice check. The pages as LibreOffice lays them out
# are left in the build folder, to look at.
# Needs LibreOffice (libreoffice-writer-nogui) and poppler-utils; run from the
# repository root after a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
./build/release/bin/test_app_resultats \
  --gtest_filter='RapportWord.PaquetDeLExempleDansLOrdre:MarkdownWord.PaquetEtParties' >/dev/null 2>&1
dossier=tests/app/resultats/references
sorties=build/release/sorties-tests
mkdir -p "$dossier"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
for paire in rapport/rapport:rapport_libreoffice markdown/reponse:markdown_libreoffice; do
  source=${paire%%:*}
  nom=${paire##*:}
  cp "$sorties/$source.docx" "$dossier/$nom.docx"
  soffice --headless -env:UserInstallation=file://"$travail/profil" \
    --convert-to pdf --outdir "$travail" "$dossier/$nom.docx" >/dev/null
  pdftotext -layout "$travail/$nom.pdf" "$dossier/$nom.txt"
  pdftoppm -r 50 -png "$travail/$nom.pdf" "$sorties/$(dirname "$source")/libreoffice"
done
