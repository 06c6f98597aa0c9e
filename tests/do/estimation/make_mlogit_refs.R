# Reference values for multinomial logit, made once with R and kept beside
# them: Rscript make_mlogit_refs.R
# nnet::multinom finds the estimates (with a tight tolerance); the variances
# are the inverse of the analytic information at those estimates, and the
# robust ones the sandwich with the score sums of each cluster.
suppressMessages(library(nnet))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
d <- read.csv("mtcars.csv")

fit <- function(tag, vars, base, w = rep(1, nrow(d)), cluster = NULL) {
  dd <- d
  dd$w <- w
  dd$y <- relevel(factor(d$gear), ref = as.character(base))
  f <- as.formula(paste("y ~", paste(vars, collapse = "+")))
  m <- multinom(f, data = dd, weights = w, trace = FALSE, reltol = 1e-15, abstol = 1e-15,
                maxit = 100000)
  B <- coef(m)                      # one row per non-base outcome
  X <- cbind(as.matrix(d[, vars, drop = FALSE]), 1)
  Bk <- cbind(B[, -1, drop = FALSE], B[, 1])   # constant last
  E <- nrow(Bk); l <- ncol(X); K <- E * l
  eta <- X %*% t(Bk)
  P <- exp(eta) / (1 + rowSums(exp(eta)))
  Y <- sapply(rownames(Bk), function(o) as.numeric(as.character(dd$y) == o))
  info <- matrix(0, K, K)
  U <- matrix(0, nrow(d), K)
  for (i in seq_len(nrow(d))) {
    p <- P[i, ]
    A <- (diag(p, E) - p %o% p) %x% (X[i, ] %o% X[i, ])
    info <- info + w[i] * A
    U[i, ] <- w[i] * ((Y[i, ] - p) %x% X[i, ])
  }
  V <- solve(info)
  if (!is.null(cluster)) {
    S <- rowsum(U, cluster)
    G <- nrow(S)
    V <- V %*% crossprod(S) %*% V * G / (G - 1)
  }
  ll <- sum(w * log(ifelse(as.character(dd$y) == as.character(base), 1 / (1 + rowSums(exp(eta))),
                           rowSums(P * Y))))
  nm <- c(vars, "cons")
  for (e in 1:E) for (j in 1:l) {
    put(sprintf("%s_b_%s_%s", tag, rownames(Bk)[e], nm[j]), Bk[e, j])
    put(sprintf("%s_se_%s_%s", tag, rownames(Bk)[e], nm[j]), sqrt(V[(e - 1) * l + j, (e - 1) * l + j]))
  }
  put(sprintf("%s_ll", tag), ll)
  # Fitted probabilities of the first rows, outcomes in ascending order.
  Pf <- fitted(m)[, order(as.numeric(colnames(fitted(m))))]
  for (i in 1:3) for (j in 1:3) put(sprintf("%s_p%d_%d", tag, i, j), Pf[i, j])
}
fit("m3", c("wt", "hp"), 3)
fit("m4", c("mpg", "drat"), 4)
fit("mw", "wt", 3, w = d$carb)
fit("mc", "wt", 5, cluster = d$cyl)
fit("mr", c("mpg", "drat"), 4, cluster = seq_len(nrow(d)))
writeLines(out, "mlogit_refs.txt")
