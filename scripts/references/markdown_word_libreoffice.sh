#!/usr/bin/env bash
# Makes the LibreOffice reference of the Markdown Word writer: the test
# MarkdownWord.PaquetEtParties writes the sample answer as reponse.docx in the
# build folder; this script keeps that document and the text LibreOffice
# Writer lays out from it (converted to PDF, then read by pdftotext), which
# MarkdownWord.LuParLibreOffice checks.
# Needs LibreOffice (libreoffice-writer-nogui) and poppler-utils; run from the
# repository root after a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
./build/release/bin/test_app_resultats --gtest_filter='MarkdownWord.PaquetEtParties' >/dev/null 2>&1
dossier=tests/app/resultats/references
mkdir -p "$dossier"
cp build/release/sorties-tests/markdown/reponse.docx "$dossier/markdown_libreoffice.docx"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
soffice --headless -env:UserInstallation=file://"$travail/profil" \
  --convert-to pdf --outdir "$travail" "$dossier/markdown_libreoffice.docx" >/dev/null
pdftotext -layout "$travail/markdown_libreoffice.pdf" "$dossier/markdown_libreoffice.txt"
# The pages as LibreOffice lays them out, to look at (not kept).
pdftoppm -r 50 -png "$travail/markdown_libreoffice.pdf" build/release/sorties-tests/markdown/libreoffice
