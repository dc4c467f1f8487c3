# A small survey made by R, with non-response codes, missing answers and a 0-10
# scale held as text codes, and R's own figures for the analyses the
# application asks of the engine over it: frequencies, a cross table, t tests,
# Pearson and Spearman correlations, Cronbach's alpha, linear and logistic
# regressions with a nominal regressor, and the NPS.
#
#   Rscript scripts/references/enquete_moteur.R tests/app/moteur/references
#
# writes enquete.csv (one row per respondent, an empty cell for no answer) and
# enquete_r.h (the figures, by name, with 17 significant digits).
args <- commandArgs(trailingOnly = TRUE)
dossier <- if (length(args)) args[1] else "."

set.seed(20240611)
n <- 240
manque <- function(x, part) { x[sample(n, round(n * part))] <- NA; x }

zone <- manque(sample(c("1", "2", "3", "9"), n, replace = TRUE, prob = c(0.36, 0.30, 0.28, 0.06)), 0.04)
sexe <- manque(sample(c("1", "2"), n, replace = TRUE), 0.03)
age <- manque(round(rnorm(n, 41, 11), 1), 0.05)
effet_zone <- c("1" = 0, "2" = 180, "3" = -120, "9" = 0)
revenu <- round(900 + 22 * age + ifelse(is.na(zone), 0, effet_zone[zone]) + rnorm(n, 0, 260), 2)
revenu <- manque(revenu, 0.04)
lineaire <- -2.2 + 0.045 * age + ifelse(!is.na(zone) & zone == "2", 0.7, 0) -
  ifelse(!is.na(zone) & zone == "3", 0.5, 0)
satisfait <- ifelse(runif(n) < plogis(lineaire), "1", "0")
satisfait <- manque(satisfait, 0.03)
note <- pmin(10, pmax(0, round(6.8 + (revenu - 1800) / 200 + rnorm(n, 0, 1.6))))
recommandation <- ifelse(is.na(note), sample(0:10, n, replace = TRUE), note)
recommandation <- as.character(recommandation)
recommandation[sample(n, 8)] <- "99"
recommandation <- manque(recommandation, 0.03)
latent <- rnorm(n)
item <- function() manque(pmin(5, pmax(1, round(3 + 0.9 * latent + rnorm(n, 0, 0.8)))), 0.02)
items <- data.frame(item1 = item(), item2 = item(), item3 = item(), item4 = item())

enquete <- data.frame(numero = seq_len(n), zone, sexe, age, revenu, satisfait, recommandation, items,
                      stringsAsFactors = FALSE)
write.csv(enquete, file.path(dossier, "enquete.csv"), row.names = FALSE, na = "", quote = FALSE)

valeurs <- list()
garder <- function(nom, x) valeurs[[nom]] <<- unname(x)

# Codes of the analyses: non-response "9" and "99" are missing, as no answer is.
zone_f <- factor(ifelse(zone == "9", NA, zone), levels = c("1", "2", "3"))
sexe_f <- factor(sexe, levels = c("1", "2"))
note_nombre <- as.numeric(ifelse(recommandation == "99", NA, recommandation))

effectifs <- table(zone_f)
garder("tri.effectifs", as.numeric(effectifs))
garder("tri.pourcentages", as.numeric(100 * effectifs / sum(effectifs)))
garder("tri.manquants", sum(is.na(zone_f)))

croise <- table(zone_f, sexe_f)
khi2 <- suppressWarnings(chisq.test(croise, correct = FALSE))
stopifnot(min(khi2$expected) >= 5)
garder("croise.effectifs", as.numeric(t(croise)))
garder("croise.khi2", khi2$statistic)
garder("croise.ddl", khi2$parameter)
garder("croise.p", khi2$p.value)
garder("croise.v", sqrt(khi2$statistic / (sum(croise) * (min(dim(croise)) - 1))))

# The engine chooses Student's or Welch's test when both groups look normal
# (Shapiro-Wilk at 5 %), by Levene's test on the variances.
groupes <- split(age, sexe_f)
groupes <- lapply(groupes, function(g) g[!is.na(g)])
stopifnot(all(sapply(groupes, function(g) shapiro.test(g)$p.value) >= 0.05))
student <- t.test(groupes[[1]], groupes[[2]], var.equal = TRUE)
welch <- t.test(groupes[[1]], groupes[[2]], var.equal = FALSE)
garder("moyennes.moyennes", sapply(groupes, mean))
garder("moyennes.student", c(student$statistic, student$parameter, student$p.value))
garder("moyennes.welch", c(welch$statistic, welch$parameter, welch$p.value))

paire <- function(x, y) { garde <- !is.na(x) & !is.na(y); list(x = x[garde], y = y[garde]) }
p <- paire(age, revenu)
pearson <- cor.test(p$x, p$y, method = "pearson")
garder("pearson", c(pearson$estimate, pearson$p.value, length(p$x)))
p <- paire(note_nombre, revenu)
spearman <- suppressWarnings(cor.test(p$x, p$y, method = "spearman", exact = FALSE))
garder("spearman", c(spearman$estimate, spearman$p.value, length(p$x)))

complets <- items[complete.cases(items), ]
k <- ncol(complets)
garder("alpha", c(k / (k - 1) * (1 - sum(apply(complets, 2, var)) / var(rowSums(complets))), nrow(complets)))

modele <- lm(revenu ~ age + zone_f)
s <- summary(modele)
garder("lineaire.estimations", coef(modele))
garder("lineaire.p", s$coefficients[, 4])
garder("lineaire.r2", c(s$r.squared, s$adj.r.squared, s$fstatistic[["value"]], nobs(modele)))

satisfait_nombre <- as.numeric(satisfait)
logit <- glm(satisfait_nombre ~ age + zone_f, family = binomial,
             control = glm.control(epsilon = 1e-15, maxit = 100))
garder("logistique.estimations", coef(logit))
garder("logistique.p", summary(logit)$coefficients[, 4])
garder("logistique.ajustement", c(1 - deviance(logit) / logit$null.deviance, AIC(logit), nobs(logit)))

notes <- note_nombre[!is.na(note_nombre)]
promoteurs <- sum(notes >= 9)
detracteurs <- sum(notes <= 6)
garder("nps", c(promoteurs, detracteurs, length(notes) - promoteurs - detracteurs, length(notes),
                100 * (promoteurs - detracteurs) / length(notes)))

sortie <- file(file.path(dossier, "enquete_r.h"), "w")
cat("// Generated by scripts/references/enquete_moteur.R with ", R.version.string, "; do not edit.\n", sep = "",
    file = sortie)
cat("#pragma once\n\n#include <map>\n#include <string>\n#include <vector>\n\nnamespace references_r {\n\n",
    "inline const std::map<std::string, std::vector<double>> enquete = {\n", sep = "", file = sortie)
for (nom in names(valeurs))
  cat(sprintf("    {\"%s\", {%s}},\n", nom, paste(sprintf("%.17g", valeurs[[nom]]), collapse = ", ")), file = sortie)
cat("};\n\n}  // namespace references_r\n", file = sortie)
close(sortie)
