# Reference values for the ordered outcome models, made once with R and
# kept beside them: Rscript make_ordered_refs.R
# MASS::polr finds the estimates; its numerical Hessian is too coarse for a
# 1e-6 check, so the variances come from Richardson-extrapolated differences
# of the log likelihood written out here.
suppressMessages(library(MASS))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
d <- read.csv("mtcars.csv")
d$g <- factor(d$gear, ordered = TRUE)

rich <- function(fn, h) (4 * fn(h / 2) - fn(h)) / 3
fit <- function(tag, vars, method, w = rep(1, nrow(d)), cluster = NULL) {
  dd <- d
  dd$w <- w
  f <- as.formula(paste("g ~", paste(vars, collapse = "+")))
  m <- polr(f, data = dd, weights = w, method = method,
            control = list(reltol = 1e-15, maxit = 10000))
  X <- as.matrix(d[, vars, drop = FALSE])
  y <- as.integer(d$g)
  Fd <- if (method == "logistic") plogis else pnorm
  nx <- length(vars)
  llv <- function(p) {
    z <- c(-Inf, p[-(1:nx)], Inf)
    eta <- X %*% p[1:nx]
    as.vector(w * log(Fd(z[y + 1] - eta) - Fd(z[y] - eta)))
  }
  p <- c(coef(m), m$zeta)
  K <- length(p)
  # Steps scaled so that each moves the linear predictor alike.
  E <- diag(c(1 / colMeans(abs(X)), rep(1, K - nx)))
  U <- sapply(1:K, function(i)
    rich(function(h) (llv(p + h * E[i, ]) - llv(p - h * E[i, ])) / (2 * h), 1e-3) / E[i, i])
  H <- matrix(0, K, K)
  for (i in 1:K) for (j in 1:K)
    H[i, j] <- rich(function(h) sum(llv(p + h * (E[i, ] + E[j, ])) - llv(p + h * (E[i, ] - E[j, ])) -
                                     llv(p - h * (E[i, ] - E[j, ])) + llv(p - h * (E[i, ] + E[j, ]))) /
                                   (4 * h * h), 1e-3) / (E[i, i] * E[j, j])
  V <- solve(-H)
  if (!is.null(cluster)) {
    S <- rowsum(U, cluster)
    G <- nrow(S)
    V <- V %*% crossprod(S) %*% V * G / (G - 1)
  }
  nm <- c(vars, paste0("cut", seq_along(m$zeta)))
  for (i in 1:K) {
    put(sprintf("%s_b_%s", tag, nm[i]), p[i])
    put(sprintf("%s_se_%s", tag, nm[i]), sqrt(V[i, i]))
  }
  put(sprintf("%s_ll", tag), sum(llv(p)))
  # Fitted probabilities of the first rows, each outcome.
  P <- fitted(m)
  for (i in 1:3) for (j in 1:ncol(P)) put(sprintf("%s_p%d_%d", tag, i, j), P[i, j])
}
fit("ol", c("wt", "hp"), "logistic")
fit("op", c("wt", "hp"), "probit")
fit("olw", "wt", "logistic", w = d$carb)
fit("opc", c("wt", "qsec"), "probit", cluster = d$cyl)
fit("olr", c("wt", "qsec"), "logistic", cluster = seq_len(nrow(d)))
writeLines(out, "ordered_refs.txt")
