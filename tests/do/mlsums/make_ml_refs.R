# Reference values for the ml evaluator sums, made once with R and kept
# beside them: Rscript make_ml_refs.R > ml_refs.txt
# A probit log likelihood of am on wt and hp at a fixed b, its gradient and
# Hessian, two-equation blocks with qsec (no constant), the by-group sums
# over cyl and the weighted forms with carb as the weight.
d <- read.csv("mtcars.csv")
put <- function(name, x) cat(sprintf("scalar %s = %.17g\n", name, x))
putm <- function(tag, m) {
  m <- as.matrix(m)
  for (i in seq_len(nrow(m))) for (j in seq_len(ncol(m))) put(sprintf("%s_%d_%d", tag, i, j), m[i, j])
}
X <- cbind(d$wt, d$hp, 1)
Z <- cbind(d$qsec)
b1 <- c(-1.5, 0.01, 3)
xb <- drop(X %*% b1)
y <- d$am
lnf <- ifelse(y == 1, pnorm(xb, log.p = TRUE), pnorm(-xb, log.p = TRUE))
g <- ifelse(y == 1, dnorm(xb) / pnorm(xb), -dnorm(xb) / pnorm(-xb))
dd <- g * (g + xb)
put("ll", sum(lnf))
putm("gr", t(X) %*% g)
putm("H", -t(X) %*% (dd * X))
putm("H12", t(X) %*% (dd * Z))
w <- d$carb
put("llw", sum(w * lnf))
putm("grw", t(X) %*% (w * g))
putm("Hw", -t(X) %*% (w * dd * X))
# By-group sums over cyl: sum_g (sum w d)(sum g x)(sum g x)'.
B <- matrix(0, 3, 3); B3 <- matrix(0, 3, 1); Bw <- matrix(0, 3, 3)
for (c in unique(d$cyl)) {
  s <- d$cyl == c
  u <- colSums(g[s] * X[s, , drop = FALSE])
  v <- colSums(xb[s] * Z[s, , drop = FALSE])
  B <- B + sum(dd[s]) * outer(u, u)
  B3 <- B3 + sum(dd[s]) * outer(u, v)
  Bw <- Bw + sum(w[s] * dd[s]) * outer(u, u)
}
putm("B", B)
putm("B3", B3)
putm("Bw", Bw)
# A factor-variable equation: wt and the cyl levels (4 the base).
Xf <- cbind(d$wt, d$cyl == 4, d$cyl == 6, d$cyl == 8, 1)
putm("grf", t(Xf) %*% g)
# The maximum: a probit fit of am on wt and hp.
p <- glm(am ~ wt + hp, family = binomial(link = "probit"), data = d,
         control = glm.control(epsilon = 1e-14, maxit = 100))
# glm's deviance criterion leaves the coefficients near 1e-8 of the
# maximum: a few exact Newton steps finish the job. The standard errors are
# those of the observed information, as an evaluator's Hessian gives them.
q <- 2 * y - 1
bb <- coef(p)[c(2, 3, 1)]
for (it in 1:10) {
  e <- drop(X %*% bb)
  lam <- q * dnorm(e) / pnorm(q * e)
  H <- -t(X) %*% ((lam * (lam + e)) * X)
  bb <- bb - solve(H, t(X) %*% lam)
}
e <- drop(X %*% bb)
lam <- q * dnorm(e) / pnorm(q * e)
V <- solve(t(X) %*% ((lam * (lam + e)) * X))
for (i in 1:3) { put(sprintf("pb_%d", i), bb[i]); put(sprintf("pse_%d", i), sqrt(V[i, i])) }
put("pll", sum(pnorm(q * e, log.p = TRUE)))
