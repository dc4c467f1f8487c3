# Reference value of the indicators screen's test: the Net Promoter Score of
# the twenty recommendations of tests/app/features/indicateurs (a 0-10 scale
# held as text codes), as the share of 9-10 minus the share of 0-6, in points.
#   Rscript scripts/references/indicateurs.R
# prints 20.
notes <- as.numeric(c("0", "3", "5", "6", "6", "7", "7", "8", "8", "8",
                      "7", "9", "9", "10", "10", "9", "10", "9", "10", "9"))
nps <- 100 * (mean(notes >= 9) - mean(notes <= 6))
cat(format(nps, digits = 15), "\n")
