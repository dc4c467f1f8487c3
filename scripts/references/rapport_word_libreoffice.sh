#!/usr/bin/env bash
# Makes the LibreOffice reference of the report's Word writer: the test
# RapportWord.PaquetDeLExempleDansLOrdre writes the sample report as
# rapport.docx in the build folder; this script keeps that document and the
# text LibreOffice Writer lays out from it (converted to PDF, then read by
# pdftotext), which RapportWord.LuParLibreOffice checks.
# Needs LibreOffice (libreoffice-writer-nogui) and poppler-utils; run from the
# repository root after a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
./build/release/bin/test_app_resultats --gtest_filter='RapportWord.PaquetDeLExempleDansLOrdre' >/dev/null 2>&1
dossier=tests/app/resultats/references
mkdir -p "$dossier"
cp build/release/sorties-tests/rapport/rapport.docx "$dossier/rapport_libreoffice.docx"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
soffice --headless -env:UserInstallation=file://"$travail/profil" \
  --convert-to pdf --outdir "$travail" "$dossier/rapport_libreoffice.docx" >/dev/null
pdftotext -layout "$travail/rapport_libreoffice.pdf" "$dossier/rapport_libreoffice.txt"
# The pages as LibreOffice lays them out, to look at (not kept).
pdftoppm -r 50 -png "$travail/rapport_libreoffice.pdf" build/release/sorties-tests/rapport/libreoffice
