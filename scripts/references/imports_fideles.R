# Files whose import must keep what they say, written by R (haven, which
# writes through ReadStat), with what R reads back from them: a CSV of two
# 0-10 ratings where 99 means "Ne sait pas" and the correlation R finds once
# 99 is missing; a Stata file with labelled extended missing values (.a, .b),
# a clock time (%tc) with milliseconds and a case with nothing but missing
# values; a SAS transport file with special missing values (.A, .Z), date-times,
# times and such a case; both with a data set label. Read by
# tests/app/donnees/imports_fideles_test.cpp.
# Run from the repository root (needs r-cran-haven):
#   Rscript scripts/references/imports_fideles.R
library(haven)
dossier <- "tests/app/donnees/references"
sortie <- file.path(dossier, "imports_fideles_r.txt")
lignes <- character()
noter <- function(...) lignes <<- c(lignes, paste(..., sep = "\t"))

# Two ratings; 99 is "Ne sait pas" in both.
set.seed(103)
n <- 40
qualite <- sample(0:10, n, replace = TRUE)
prix <- pmin(10, pmax(0, qualite + sample(-6:6, n, replace = TRUE)))
qualite[c(3, 11, 27)] <- 99
prix[c(5, 11, 33)] <- 99
write.csv(data.frame(qualite = qualite, prix = prix), file.path(dossier, "imports_fideles_notes.csv"),
          row.names = FALSE, quote = FALSE)
q <- ifelse(qualite == 99, NA, qualite)
p <- ifelse(prix == 99, NA, prix)
noter("notes", "pearson", format(cor(q, p, use = "complete.obs"), digits = 17))
noter("notes", "moyenne_qualite", format(mean(q, na.rm = TRUE), digits = 17))

# What R reads of a column: moments and times with their seconds (and
# milliseconds when some value has them), tagged missing values as ".a" (".A"
# in SAS, where `majuscules`), other missing values as NA.
texte <- function(x, majuscules = FALSE) {
  etiquettes <- if (is.double(x)) na_tag(x) else rep(NA_character_, length(x))
  if (inherits(x, "POSIXct")) {
    ms <- any(round(as.numeric(x) * 1000) %% 1000 != 0, na.rm = TRUE)
    v <- format(x, if (ms) "%Y-%m-%d %H:%M:%OS3" else "%Y-%m-%d %H:%M:%S", tz = "UTC")
  } else if (inherits(x, "hms")) {
    s <- as.numeric(x)
    ms <- any(round(s * 1000) %% 1000 != 0, na.rm = TRUE)
    v <- sprintf(if (ms) "%02d:%02d:%06.3f" else "%02d:%02d:%02.0f", s %/% 3600, s %% 3600 %/% 60, s %% 60)
  } else {
    v <- format(as.numeric(zap_labels(x)), digits = 15, trim = TRUE)
  }
  v[is.na(x)] <- "NA"
  tags <- etiquettes[!is.na(etiquettes)]
  v[!is.na(etiquettes)] <- paste0(".", if (majuscules) toupper(tags) else tags)
  paste(v, collapse = "|")
}
etiquettes <- function(x) {
  l <- attr(x, "labels")
  if (is.null(l)) return("")
  codes <- ifelse(is.na(na_tag(l)), format(as.numeric(l), trim = TRUE), paste0(".", na_tag(l)))
  paste(paste0(codes, "=", names(l)), collapse = "|")
}

moments <- as.POSIXct(c("2024-03-05 08:05:30", "2024-03-05 00:00:07", NA, "1960-01-01 00:00:00",
                        "2024-12-31 23:59:59.250", NA), tz = "UTC")
s <- data.frame(
  note = labelled(c(7, 4, tagged_na("a"), 10, tagged_na("b"), NA),
                  c(Nul = 0, Parfait = 10, Refus = tagged_na("a"), "Ne sait pas" = tagged_na("b"))),
  accord = labelled(c(1, 2, 2, tagged_na("a"), 1, NA), c(Oui = 1, Non = 2, Refus = tagged_na("a"))),
  moment = moments
)
attr(s, "label") <- "Enquête de validation 2024"
write_dta(s, file.path(dossier, "imports_fideles.dta"), version = 14)
lu <- read_dta(file.path(dossier, "imports_fideles.dta"))
noter("dta", "titre", attr(lu, "label"))
for (nom in names(lu)) noter("dta", nom, texte(lu[[nom]]), etiquettes(lu[[nom]]))

x <- data.frame(
  score = c(7, 4, tagged_na("A"), 10, tagged_na("Z"), NA),
  moment = moments,
  heure = hms::as_hms(c(3661, 0, NA, 86399, 45296.5, NA))
)
attr(x, "label") <- "Enquête de validation 2024"
write_xpt(x, file.path(dossier, "imports_fideles.xpt"), version = 8)
lu <- read_xpt(file.path(dossier, "imports_fideles.xpt"))
noter("xpt", "titre", attr(lu, "label"))
for (nom in names(lu)) noter("xpt", nom, texte(lu[[nom]], majuscules = TRUE), etiquettes(lu[[nom]]))

writeLines(lignes, sortie, useBytes = TRUE)
