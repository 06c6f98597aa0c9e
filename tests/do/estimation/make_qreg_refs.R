# Reference values for quantile regression, made once with R and kept
# beside them: Rscript make_qreg_refs.R
# quantreg::rq (the simplex method) gives the coefficients and the minimised
# sum of weighted check-function deviations.
suppressMessages(library(quantreg))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
d <- read.csv("mtcars.csv")
rho <- function(u, q) u * (q - (u < 0))
fit <- function(tag, f, q, w = rep(1, nrow(d))) {
  dd <- d
  dd$w <- w
  m <- rq(f, tau = q, data = dd, weights = w, method = "br")
  b <- coef(m)
  names(b)[names(b) == "(Intercept)"] <- "cons"
  for (v in names(b)) put(sprintf("%s_b_%s", tag, v), b[[v]])
  put(sprintf("%s_adev", tag), sum(w * rho(resid(m), q)))
}
fit("q50", mpg ~ wt + hp, 0.5)
fit("q25", mpg ~ wt + hp, 0.25)
fit("q75w", mpg ~ wt, 0.75, w = d$carb)
fit("q90", mpg ~ wt + qsec + am, 0.9)
writeLines(out, "qreg_refs.txt")
