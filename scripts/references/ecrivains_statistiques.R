# What R makes of the files our writers wrote (see ecrivains_statistiques.sh):
# one line per reader and column, tab-separated: reader, column, values
# joined by "|" (NA for a missing value), then the variable label and the
# value labels or factor levels when there are some.
args <- commandArgs(trailingOnly = TRUE)
sorties <- args[1]
travail <- args[2]
suppressPackageStartupMessages({
  library(haven)
  library(foreign)
  library(readstata13)
})

texte <- function(x) {
  if (inherits(x, "Date")) x <- format(x, "%Y-%m-%d")
  v <- as.character(x)
  v[is.na(x)] <- "NA"
  paste(gsub("\n", "\\\\n", v), collapse = "|")
}
etiquettes <- function(l) if (is.null(l)) "" else paste(paste0(l, "=", names(l)), collapse = "|")
ligne <- function(lecteur, nom, x, libelle = "", codes = "") {
  if (is.null(libelle)) libelle <- ""
  cat(lecteur, nom, texte(x), gsub("\n", "\\\\n", libelle), codes, sep = "\t")
  cat("\n")
}

# The R bundle, unpacked and sourced from its folder.
unzip(file.path(sorties, "delicat-R.zip"), exdir = travail)
local({
  ancien <- setwd(file.path(travail, "donnees_R"))
  on.exit(setwd(ancien))
  capture.output(source("lire_donnees.R", local = TRUE, encoding = "UTF-8"))
  for (nom in names(donnees)) {
    x <- donnees[[nom]]
    ligne("source_R", nom, x, attr(x, "label"), paste(c(class(x), levels(x)), collapse = "|"))
  }
})

sav <- read_sav(file.path(sorties, "delicat.sav"), user_na = TRUE)
for (nom in names(sav)) {
  x <- sav[[nom]]
  codes <- etiquettes(attr(x, "labels"))
  if (!is.null(attr(x, "na_values"))) codes <- paste0(codes, " manquantes=", paste(attr(x, "na_values"), collapse = "|"))
  ligne("haven_sav", nom, zap_labels(zap_missing(x)), attr(x, "label"), codes)
}
spss <- suppressWarnings(read.spss(file.path(sorties, "delicat.sav"), to.data.frame = FALSE,
                                   use.value.labels = FALSE, reencode = "UTF-8"))
for (nom in names(spss)) {
  x <- spss[[nom]]
  if (is.character(x)) x <- trimws(x, which = "right")
  ligne("foreign_sav", nom, x, attr(spss, "variable.labels")[[nom]], etiquettes(attr(x, "value.labels")))
}
dta <- read_dta(file.path(sorties, "delicat.dta"))
for (nom in names(dta)) {
  x <- dta[[nom]]
  ligne("haven_dta", nom, zap_labels(x), attr(x, "label"), etiquettes(attr(x, "labels")))
}
d13 <- read.dta13(file.path(sorties, "delicat.dta"), convert.factors = FALSE, convert.dates = TRUE)
for (k in seq_along(d13)) {
  nom <- names(d13)[k]
  ensemble <- attr(d13, "val.labels")[k]
  codes <- if (!is.null(ensemble) && nzchar(ensemble)) etiquettes(attr(d13, "label.table")[[ensemble]]) else ""
  ligne("readstata13_dta", nom, d13[[nom]], attr(d13, "var.labels")[k], codes)
}
