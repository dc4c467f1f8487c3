#!/usr/bin/env bash
# Makes the LibreOffice references of the data export: the test
# ExportLibreOffice.ValeursLuesParLibreOffice writes the CSV and the workbook
# of a small project to the build folder; this script keeps the CSV and what
# LibreOffice Calc reads from each file, saved again as CSV (UTF-8, comma,
# raw values rather than displayed ones).
# Needs LibreOffice (libreoffice-calc-nogui); run from the repository root
# after a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
./build/release/bin/test_app_donnees --gtest_filter='ExportLibreOffice.ValeursLuesParLibreOffice' >/dev/null || true
dossier=tests/app/donnees/references
sorties=build/release/sorties-tests
cp "$sorties/export_libreoffice.csv" "$dossier/"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
sortie='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false'
for format in csv xlsx; do
  cp "$sorties/export_libreoffice.$format" "$travail/depuis_$format.$format"
  # The CSV is read as UTF-8 (76) with comma separators and quotes, every
  # column in the standard format.
  soffice --headless -env:UserInstallation=file://"$travail/profil" \
    --infilter='CSV:44,34,76,1' --convert-to "$sortie" --outdir "$travail/sortie_$format" \
    "$travail/depuis_$format.$format" >/dev/null
  cp "$travail/sortie_$format/depuis_$format.csv" "$dossier/export_libreoffice_depuis_$format.csv"
done
