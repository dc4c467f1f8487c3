# R's usual calls for the questions of the engine's benchmarks, on the very
# same numbers, each paired in one round with the engine called as an outside
# program calls it (appel_zezo: a fresh process loads the library by its path,
# reads the request from a file and calls tessamuro_analyser). Prints, per
# data set, the medians over the rounds: the engine's call (request text to
# reply text), its whole process, and R's call on vectors already in memory.
#
# Run by hand, from the repository root, after a release build:
#   build/release/bin/bench_engine_programme --exporter=build/banc_r
#   Rscript scripts/bench/comparer_r.R build/banc_r build/release/bin/appel_zezo \
#     build/release/bin/libtessamuro_zezo.so [rounds, default 7] [pattern of data set names]
args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 3) stop("usage: comparer_r.R <data folder> <appel_zezo> <library> [rounds] [pattern]")
dossier <- args[1]
appel <- normalizePath(args[2])
bibliotheque <- normalizePath(args[3])
tours <- if (length(args) >= 4) as.integer(args[4]) else 7L
# Only the data sets whose names match this pattern, when given.
filtre <- if (length(args) >= 5) args[5] else ""

colonne <- function(jeu, nom) {
  f <- file.path(dossier, sprintf("%s.%s.f64", jeu, nom))
  x <- readBin(f, "double", file.size(f) / 8, size = 8, endian = "little")
  x[is.nan(x)] <- NA
  x
}
colonnes <- function(jeu, noms) as.data.frame(setNames(lapply(noms, function(n) colonne(jeu, n)), noms))
# Codes as R holds them: integers, or factors for a grouping variable.
codes <- function(jeu, nom) as.integer(colonne(jeu, nom))

# One call of the engine in a fresh process: the call's own time and the
# process's, in seconds.
moteur <- function(jeu) {
  requete <- file.path(dossier, paste0(jeu, ".json"))
  processus <- system.time(sortie <- system2(appel, c(bibliotheque, requete), stdout = TRUE))[["elapsed"]]
  champs <- strsplit(sortie[1], " ")[[1]]
  c(appel = as.numeric(champs[1]) / 1000, processus = processus)
}

# Every figure of the engine's "resume" reply, the normality test aside (R's
# shapiro.test refuses more than 5000 values too).
resume_complet <- function(x) {
  x <- x[!is.na(x)]
  n <- length(x)
  m <- mean(x)
  s <- sd(x)
  q <- quantile(x)
  d <- x - m
  m2 <- sum(d^2) / n
  g1 <- sqrt(n * (n - 1)) / (n - 2) * (sum(d^3) / n) / m2^1.5
  g2 <- (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * ((sum(d^4) / n) / m2^2 - 3) + 6)
  ic <- m + c(-1, 1) * qt(0.975, n - 1) * s / sqrt(n)
  e <- 1.5 * (q[4] - q[2])
  list(n, m, s, q, g1, g2, ic, sum(x < q[2] - e | x > q[4] + e))
}

# Every figure of the engine's "fiabilite" reply in plain R on a matrix:
# alpha, alpha without each item, each item's correlation with the rest of
# the scale, means and standard deviations, on the persons who answered
# every item.
fiabilite_complete <- function(d) {
  x <- as.matrix(d[complete.cases(d), ])
  k <- ncol(x)
  v <- apply(x, 2, var)
  total <- rowSums(x)
  alpha <- (1 - sum(v) / var(total)) * k / (k - 1)
  reste <- lapply(seq_len(k), function(j) total - x[, j])
  sans <- sapply(seq_len(k), function(j) (1 - (sum(v) - v[j]) / var(reste[[j]])) * (k - 1) / (k - 2))
  r <- sapply(seq_len(k), function(j) cor(x[, j], reste[[j]]))
  list(alpha, sans, r, colMeans(x), sqrt(v))
}

# The linear model with the variance inflation factors of its explanatory
# variables (the diagonal of the inverse of their correlation matrix).
regression_et_vif <- function(d) {
  list(summary(lm(reponse ~ ., data = d)), diag(solve(cor(d[complete.cases(d), -1]))))
}

cas <- list(
  list(jeu = "resume", titre = "resume: mean + sd + quantile",
       donnees = function() colonne("resume", "valeurs"),
       r = function(x) list(mean(x, na.rm = TRUE), sd(x, na.rm = TRUE), quantile(x, na.rm = TRUE))),
  list(jeu = "resume", titre = "resume: every figure of the reply",
       donnees = function() colonne("resume", "valeurs"), r = resume_complet),
  list(jeu = "resume_100000", titre = "resume 1e5: every figure of the reply",
       donnees = function() colonne("resume_100000", "valeurs"), r = resume_complet),
  list(jeu = "tri_a_plat", titre = "tri_a_plat: table + shares",
       donnees = function() codes("tri_a_plat", "codes"),
       r = function(x) {
         t <- table(factor(x, levels = 0:11))
         cumsum(prop.table(t) * 100)
       }),
  list(jeu = "tableau_croise", titre = "tableau_croise: table + chisq.test",
       donnees = function() data.frame(lignes = codes("tableau_croise", "lignes"),
                                       colonnes = codes("tableau_croise", "colonnes")),
       r = function(d) chisq.test(table(factor(d$lignes, levels = 0:4), factor(d$colonnes, levels = 0:3)))),
  list(jeu = "moyennes_anova", titre = "moyennes: aov + TukeyHSD",
       donnees = function() data.frame(valeurs = colonne("moyennes_anova", "valeurs"),
                                       groupes = factor(codes("moyennes_anova", "groupes"))),
       r = function(d) {
         a <- aov(valeurs ~ groupes, data = d)
         list(summary(a), TukeyHSD(a))
       }),
  list(jeu = "moyennes_kruskal", titre = "moyennes: kruskal.test",
       donnees = function() data.frame(valeurs = colonne("moyennes_kruskal", "valeurs"),
                                       groupes = factor(codes("moyennes_kruskal", "groupes"))),
       r = function(d) kruskal.test(d$valeurs, d$groupes)),
  list(jeu = "regression_lineaire", titre = "regression_lineaire: summary(lm()) + VIF",
       donnees = function() colonnes("regression_lineaire", c("reponse", paste0("x", 1:20))),
       r = regression_et_vif),
  list(jeu = "regression_lineaire_1000000", titre = "regression_lineaire 1e6: summary(lm()) + VIF",
       donnees = function() colonnes("regression_lineaire_1000000", c("reponse", paste0("x", 1:20))),
       r = regression_et_vif),
  list(jeu = "acp", titre = "acp: prcomp(scale. = TRUE)",
       donnees = function() as.matrix(colonnes("acp", paste0("v", 1:30))),
       r = function(x) prcomp(x, scale. = TRUE)),
  list(jeu = "acp_1000000", titre = "acp 1e6: prcomp(scale. = TRUE)",
       donnees = function() as.matrix(colonnes("acp_1000000", paste0("v", 1:30))),
       r = function(x) prcomp(x, scale. = TRUE)),
  list(jeu = "fiabilite", titre = "fiabilite: alpha, without each item, r item-rest",
       donnees = function() colonnes("fiabilite", paste0("i", 1:20)), r = fiabilite_complete),
  list(jeu = "fiabilite_1000000", titre = "fiabilite 1e6: alpha, without each item, r item-rest",
       donnees = function() colonnes("fiabilite_1000000", paste0("i", 1:20)), r = fiabilite_complete),
  list(jeu = "classification_cah", titre = "classification: hclust(ward.D2) + cutree", tours = 2L,
       donnees = function() scale(as.matrix(colonnes("classification_cah", paste0("v", 1:5)))),
       r = function(x) cutree(hclust(dist(x), "ward.D2"), 4)),
  list(jeu = "classification_k_moyennes", titre = "classification: kmeans",
       donnees = function() scale(as.matrix(colonnes("classification_k_moyennes", paste0("v", 1:5)))),
       r = function(x) {
         set.seed(1)
         kmeans(x, 4)
       })
)

cat(sprintf("%s, %d rounds\n", R.version.string, tours))
cat(sprintf("%-45s %12s %12s %10s %8s\n", "data set and R's calls", "engine call", "engine proc.", "R", "ratio"))
for (c in cas) {
  if (!grepl(filtre, c$jeu)) next
  donnees <- c$donnees()
  n <- if (is.null(c$tours)) tours else min(tours, c$tours)
  mesures <- t(sapply(seq_len(n), function(i) {
    m <- moteur(c$jeu)
    gc()
    c(m, r = system.time(c$r(donnees))[["elapsed"]])
  }))
  med <- apply(mesures, 2, median)
  cat(sprintf("%-45s %9.0f ms %9.0f ms %7.0f ms %8.2f\n", c$titre, 1000 * med[["appel"]],
              1000 * med[["processus"]], 1000 * med[["r"]], med[["appel"]] / med[["r"]]))
  rm(donnees)
  gc()
}
