#!/usr/bin/env bash
# Makes the references of the non-responses the Stata writer and the R bundle
# write: the test NonReponsesExportees.LecturesDeR writes a .dta and an R
# bundle to the build folder; R reads the .dta with haven and sources the
# unpacked lire_donnees.R; what they read is kept, beside the SHA-256 of the
# files read, so that the test sees when the references are stale.
# Needs R with r-cran-haven (this machine only); run from the repository root
# after a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The test fails while the references are stale, which is why this runs;
# it leaves today's files in the build folder either way.
./build/release/bin/test_app_donnees --gtest_filter='NonReponsesExportees.LecturesDeR' >/dev/null || true
sorties=build/release/sorties-tests/non_reponses
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
(cd "$sorties" && sha256sum non_reponses.dta non_reponses-R.zip) > "$travail/sommes.txt"
Rscript - "$sorties" "$travail" > "$travail/r.txt" <<'R'
# One line per reader and column, tab-separated: reader, column, values
# joined by "|" (tagged missing values as ".a", other missing values as NA),
# then the value labels (haven) or the class and levels (the bundle).
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(haven))
texte <- function(x) {
  tags <- if (is.double(x)) na_tag(x) else rep(NA_character_, length(x))
  v <- as.character(if (is.labelled(x)) zap_labels(x) else x)
  v[is.na(x)] <- "NA"
  v[!is.na(tags)] <- paste0(".", tags[!is.na(tags)])
  paste(v, collapse = "|")
}
etiquettes <- function(l) {
  if (is.null(l)) return("")
  codes <- ifelse(is.na(na_tag(l)), as.character(unclass(l)), paste0(".", na_tag(l)))
  paste(paste0(codes, "=", names(l)), collapse = "|")
}
dta <- read_dta(file.path(args[1], "non_reponses.dta"))
for (nom in names(dta)) cat("haven_dta", nom, texte(dta[[nom]]), etiquettes(attr(dta[[nom]], "labels")), sep = "\t", "\n")
unzip(file.path(args[1], "non_reponses-R.zip"), exdir = args[2])
ancien <- setwd(file.path(args[2], "donnees_R"))
invisible(capture.output(source("lire_donnees.R", encoding = "UTF-8")))
setwd(ancien)
for (nom in names(donnees)) {
  x <- donnees[[nom]]
  cat("source_R", nom, texte(x), paste(c(class(x), levels(x)), collapse = "|"), sep = "\t", "\n")
}
R
cat "$travail/sommes.txt" "$travail/r.txt" | sed 's/\t$//; s/ *$//' > tests/app/donnees/references/non_reponses_r.txt
