# Simulated matched data and reference values for conditional logit, made
# once with R and kept beside them: Rscript make_clogit_refs.R
# survival::clogit (exact conditional likelihood) finds the estimates.
suppressMessages(library(survival))
set.seed(20261218)
G <- 60
rows <- list()
for (g in 1:G) {
  n <- sample(2:5, 1)
  k <- if (n >= 4 && g %% 3 == 0) 2 else 1
  x1 <- round(rnorm(n), 3)
  x2 <- round(rnorm(n, 1, 2), 3)
  eta <- 0.8 * x1 - 0.4 * x2
  pick <- sample(seq_len(n), k, prob = exp(eta))
  y <- as.integer(seq_len(n) %in% pick)
  rows[[g]] <- data.frame(grp = g, y = y, x1 = x1, x2 = x2, x3 = round(runif(1), 3))
}
d <- do.call(rbind, rows)
# Rows in a shuffled order, so that the command must sort them.
d <- d[sample(nrow(d)), ]
write.csv(d, "clogit_sim.csv", row.names = FALSE)
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
fit <- function(tag, f, data) {
  m <- clogit(f, data = data, method = "exact", control = coxph.control(eps = 1e-14, toler.chol = 1e-15))
  b <- coef(m); se <- sqrt(diag(vcov(m)))
  for (v in names(b)) { put(sprintf("%s_b_%s", tag, v), b[[v]]); put(sprintf("%s_se_%s", tag, v), se[[v]]) }
  put(sprintf("%s_ll", tag), m$loglik[2])
  put(sprintf("%s_ll0", tag), m$loglik[1])
}
fit("cm", y ~ x1 + x2 + strata(grp), d)
# Only the groups with one positive outcome.
one <- d[ave(d$y, d$grp, FUN = sum) == 1, ]
fit("c1", y ~ x1 + x2 + strata(grp), one)
writeLines(out, "clogit_refs.txt")
