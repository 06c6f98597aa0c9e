# Reference values for censored-normal regression, made once with R
# (survival::survreg with a gaussian distribution) and kept beside them:
# Rscript make_tobit_refs.R
# survreg fits log(sigma); the coefficients' variance does not depend on how
# sigma is written, and sigma's own standard error is sigma * se(log sigma).
suppressMessages(library(survival))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
d <- read.csv("mtcars.csv")
fit <- function(tag, lo, hi, f, w = NULL) {
  y <- d$mpg
  left <- ifelse(y <= lo, NA, pmin(pmax(y, lo), hi))
  right <- ifelse(y >= hi, NA, pmax(y, lo))
  left[y <= lo] <- NA; right[y <= lo] <- lo
  left[y >= hi] <- hi; right[y >= hi] <- NA
  dd <- d
  dd$w <- if (is.null(w)) rep(1, nrow(d)) else w
  m <- survreg(as.formula(paste("Surv(left, right, type = 'interval2') ~", f)), data = dd,
               weights = w, dist = "gaussian", control = survreg.control(rel.tolerance = 1e-13, maxiter = 200))
  b <- coef(m)
  V <- vcov(m)
  nm <- names(b)
  k <- length(b)
  for (i in 1:k) {
    n <- if (nm[i] == "(Intercept)") "cons" else nm[i]
    put(sprintf("%s_b_%s", tag, n), b[i])
    put(sprintf("%s_se_%s", tag, n), sqrt(V[i, i]))
  }
  put(sprintf("%s_sigma", tag), m$scale)
  put(sprintf("%s_se_sigma", tag), m$scale * sqrt(V[k + 1, k + 1]))
  put(sprintf("%s_ll", tag), m$loglik[2])
}
fit("tl", 17, Inf, "wt + hp")
fit("tb", 15, 27, "wt")
fit("tw", 17, Inf, "wt", w = d$carb)
writeLines(out, "tobit_refs.txt")
