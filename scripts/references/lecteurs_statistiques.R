# Small Stata, SAS transport and SPSS files written by R (haven, which writes
# through ReadStat, and foreign), read by the tests of the statistical readers.
# Run from the repository root (needs r-cran-haven):
#   Rscript scripts/references/lecteurs_statistiques.R
library(haven)
library(foreign)
dossier <- "tests/app/donnees/references"

d <- data.frame(
  nombre = c(1.5, -2.25, NA, 1 / 3, 2^53),
  code = labelled(c(1, 2, 9, tagged_na("a"), 2), c(Oui = 1, Non = 2, NSP = 9, Refus = tagged_na("a"))),
  jour = as.Date(c("2020-01-01", "1960-01-01", "1959-12-31", NA, "2024-02-29")),
  texte = c("café", "naïve", "", "plain", "Zoë")
)
attr(d$nombre, "label") <- "Un nombre réel"
attr(d$code, "label") <- "Réponse codée"
# Stata releases 113, 114, 115, 117, 118 and 119.
for (v in c(8, 10, 12, 13, 14, 15)) {
  write_dta(d, file.path(dossier, sprintf("haven_stata%d.dta", v)), version = v)
}

# foreign writes the bytes of its texts as they are: Latin-1 texts here, in
# release 113 (version 8) and in release 110 (version 7), which the reader refuses.
f <- data.frame(ville = iconv(c("Düsseldorf", "Abidjan", "Séguéla"), "UTF-8", "latin1"), n = c(1L, 2L, NA))
write.dta(f, file.path(dossier, "foreign_stata8.dta"), version = 8L)
write.dta(f, file.path(dossier, "foreign_stata7.dta"), version = 7L)

x <- data.frame(
  nombre = c(1.5, -2.25, NA, 1 / 3, 2^53),
  jour = as.Date(c("2020-01-01", "1960-01-01", "1959-12-31", NA, "2024-02-29")),
  texte = c("café", "naïve", "", "plain", "Zoë")
)
attr(x$nombre, "label") <- "Un nombre réel"
write_xpt(x, file.path(dossier, "haven_v5.xpt"), version = 5)
names(x) <- c("nombre_a_virgule", "jour_de_collecte", "texte")
attr(x$nombre_a_virgule, "label") <- "Un libellé plus long que les quarante octets d'un descripteur"
write_xpt(x, file.path(dossier, "haven_v8.xpt"), version = 8)

# Missing ranges, and labels and missing values of a text over 8 bytes
# (haven pads the labelled values wider than the variable).
s <- data.frame(
  score = labelled_spss(c(1, 2, 8, 95, 99, 3), c(Faible = 1, Fort = 2, "Ne sait pas" = 99),
                        na_values = 8, na_range = c(90, 99)),
  commune = labelled_spss(c("Abidjan-Plateau", "Bouaké", "NSP", "Yamoussoukro", "Abidjan-Plateau", "NSP"),
                          c("Capitale économique" = "Abidjan-Plateau", "Ne sait pas" = "NSP",
                            "Capitale politique" = "Yamoussoukro", "Deuxième ville" = "Bouaké"),
                          na_values = "NSP")
)
write_sav(s, file.path(dossier, "haven_plages.sav"))
