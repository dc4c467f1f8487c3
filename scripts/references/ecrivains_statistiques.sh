#!/usr/bin/env bash
# Makes the references of the SPSS, Stata and R writers: the test
# PaquetsScripts.LecturesDeR writes the R bundle, the .sav and the .dta of a
# plan full of traps to the build folder; R sources the unpacked
# lire_donnees.R and reads the .sav (haven, foreign) and the .dta (haven,
# readstata13), pandas reads the .dta; what they read is kept, beside the
# SHA-256 of the files read, so that the test sees when the references are stale.
# Needs R with r-cran-haven, r-cran-foreign, r-cran-readstata13 and
# python3-pandas (this machine only); run from the repository root after a
# release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The test fails while the references are stale, which is why this runs;
# it leaves today's files in the build folder either way.
./build/release/bin/test_app_donnees --gtest_filter='PaquetsScripts.LecturesDeR' >/dev/null || true
sorties=build/release/sorties-tests/ecrivains
dossier=tests/app/donnees/references
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
(cd "$sorties" && sha256sum delicat-R.zip delicat.sav delicat.dta) > "$travail/sommes.txt"
Rscript scripts/references/ecrivains_statistiques.R "$sorties" "$travail" > "$travail/r.txt"
/usr/bin/python3 - "$sorties/delicat.dta" > "$travail/pandas.txt" <<'PY'
import sys
import pandas as pd
d = pd.read_stata(sys.argv[1], convert_categoricals=True, convert_dates=True)
for nom in d.columns:
    valeurs = ["NA" if pd.isna(v) else (v.strftime("%Y-%m-%d") if hasattr(v, "strftime") else str(v)) for v in d[nom]]
    print("pandas_dta", nom, "|".join(valeurs).replace("\n", "\\n"), sep="\t")
PY
cat "$travail/sommes.txt" "$travail/r.txt" "$travail/pandas.txt" > "$dossier/ecrivains_r.txt"
