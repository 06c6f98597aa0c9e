# A repeated-measures data set and its epsilons, made once with R and kept
# beside the case: Rscript make_repeated_refs.R. Each subject (id within
# group g) is measured at every trial t (1-4) under both drugs d (1-2);
# the epsilons are computed directly from the pooled within-group
# covariance of the subjects' measurements.
set.seed(29)
d <- expand.grid(t = 1:4, dr = 1:2, id = 1:6, g = 1:2)
d$id <- d$id + 6 * (d$g - 1)
subj <- rnorm(12, sd = 3)[d$id]
d$y <- round(10 + 2 * d$g + d$t * (1 + 0.3 * d$id) + 1.5 * d$dr + subj + rnorm(nrow(d), sd = 1 + d$t / 2), 2)
names(d)[names(d) == "dr"] <- "drug"
write.csv(d[, c("g", "id", "t", "drug", "y")], "repeated.csv", row.names = FALSE, quote = FALSE)

out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
helmert <- function(k) {
  M <- t(contr.helmert(k))
  M / sqrt(rowSums(M^2))
}
# Pooled within-group covariance of the subjects' vectors ordered by the
# patterns (drug, trial) in the given variable order.
pooled <- function(d, keys) {
  d <- d[do.call(order, c(list(d$id), lapply(keys, function(k) d[[k]]))), ]
  Y <- matrix(d$y, ncol = nrow(d) / 12, byrow = TRUE)
  g <- tapply(d$g, d$id, function(x) x[1])
  S <- 0
  for (gg in unique(g)) {
    Yg <- Y[g == gg, , drop = FALSE]
    S <- S + crossprod(sweep(Yg, 2, colMeans(Yg)))
  }
  S / (nrow(Y) - length(unique(g)))
}
eps <- function(prefix, M, S, N, dfb) {
  A <- M %*% S %*% t(M)
  r <- nrow(M)
  gg <- sum(diag(A))^2 / (r * sum(A^2))
  hf <- (N * r * gg - 2) / (r * (dfb - r * gg))
  put(paste0(prefix, "_gg"), gg)
  put(paste0(prefix, "_hf"), hf)
}

# One repeated variable: drug 1 only, anova y g / id|g t g#t, repeated(t)
d1 <- d[d$drug == 1, ]
S1 <- pooled(d1, "t")
eps("t", helmert(4), S1, 12, 10)

# Two repeated variables: anova y g / id|g t drug t#drug ..., repeated(t drug)
S2 <- pooled(d, c("t", "drug"))
Mt <- helmert(4) %x% matrix(1 / sqrt(2), 1, 2)
Md <- matrix(1 / sqrt(4), 1, 4) %x% helmert(2)
Mtd <- helmert(4) %x% helmert(2)
Mtd <- Mtd / sqrt(rowSums(Mtd^2))
eps("tt", Mt, S2, 12, 10)
eps("td", Md, S2, 12, 10)
eps("ttd", Mtd, S2, 12, 10)
writeLines(out, "repeated_refs.txt")
