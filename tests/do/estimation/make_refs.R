# Reference values for the estimation cases, made once with R (lm, glm,
# sandwich) and kept beside them: Rscript make_refs.R
suppressMessages(library(sandwich))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))

d <- read.csv("mtcars.csv")
m <- lm(mpg ~ wt + hp, data = d)
b <- coef(m)
nm <- c("wt", "hp", "cons")
idx <- c(2, 3, 1)
se <- function(V) sqrt(diag(V))[idx]
for (i in 1:3) {
  put(paste0("r_b_", nm[i]), b[idx[i]])
  put(paste0("r_se_", nm[i]), se(vcov(m))[i])
  put(paste0("r_hc1_", nm[i]), se(vcovHC(m, type = "HC1"))[i])
  put(paste0("r_hc2_", nm[i]), se(vcovHC(m, type = "HC2"))[i])
  put(paste0("r_hc3_", nm[i]), se(vcovHC(m, type = "HC3"))[i])
  put(paste0("r_cl_", nm[i]), se(vcovCL(m, cluster = d$cyl, type = "HC1"))[i])
}
s <- summary(m)
put("r_r2", s$r.squared)
put("r_r2a", s$adj.r.squared)
put("r_F", s$fstatistic[1])
put("r_ll", as.numeric(logLik(m)))
put("r_rmse", s$sigma)
for (i in 1:3) {
  put(paste0("r_hat", i), hatvalues(m)[i])
  put(paste0("r_cook", i), cooks.distance(m)[i])
  put(paste0("r_rstu", i), rstudent(m)[i])
  put(paste0("r_stdp", i), predict(m, se.fit = TRUE)$se.fit[i])
}

# Two-stage least squares of mpg on wt and hp, hp instrumented by disp and
# drat, by the textbook formulas.
X <- cbind(d$wt, d$hp, 1); Z <- cbind(d$wt, d$disp, d$drat, 1)
Xh <- Z %*% solve(crossprod(Z), crossprod(Z, X))
ib <- solve(crossprod(Xh), crossprod(Xh, d$mpg))
ie <- d$mpg - X %*% ib
is2 <- sum(ie^2) / (nrow(X) - 3)
ise <- sqrt(diag(is2 * solve(crossprod(Xh))))
put("iv_b_wt", ib[1]); put("iv_b_hp", ib[2]); put("iv_b_cons", ib[3])
put("iv_se_wt", ise[1]); put("iv_se_hp", ise[2]); put("iv_se_cons", ise[3])
put("iv_rss", sum(ie^2))

g <- glm(am ~ wt + hp, family = binomial, data = d)
gb <- coef(g)
for (i in 1:3) {
  put(paste0("l_b_", nm[i]), gb[idx[i]])
  put(paste0("l_se_", nm[i]), se(vcov(g))[i])
}
put("l_ll", as.numeric(logLik(g)))
put("l_ll0", -g$null.deviance / 2)
pg <- glm(am ~ wt, family = binomial(link = "probit"), data = d)
put("p_b_wt", coef(pg)[2])
put("p_b_cons", coef(pg)[1])
# glm's probit variance uses the expected information; the engine inverts
# the observed one, so the reference does too.
X <- model.matrix(pg); xb <- drop(X %*% coef(pg)); yy <- d$am
lam <- ifelse(yy == 1, dnorm(xb) / pnorm(xb), -dnorm(xb) / pnorm(-xb))
Hobs <- crossprod(X * sqrt(lam * (xb + lam)))
put("p_se_wt", sqrt(diag(solve(Hobs)))[2])
put("p_ll", as.numeric(logLik(pg)))

# A simulated logit sample with three regressors.
set.seed(20261217)
n <- 2000
x1 <- rnorm(n); x2 <- runif(n); x3 <- rbinom(n, 1, 0.4)
y <- rbinom(n, 1, plogis(-0.5 + 0.8 * x1 - 1.2 * x2 + 0.6 * x3))
write.csv(data.frame(y, x1, x2, x3), "simlogit.csv", row.names = FALSE, quote = FALSE)
sg <- glm(y ~ x1 + x2 + x3, family = binomial)
sn <- c("x1", "x2", "x3", "cons")
sidx <- c(2, 3, 4, 1)
for (i in 1:4) {
  put(paste0("s_b_", sn[i]), coef(sg)[sidx[i]])
  put(paste0("s_se_", sn[i]), sqrt(diag(vcov(sg)))[sidx[i]])
  put(paste0("s_rob_", sn[i]), sqrt(diag(sandwich(sg) * n / (n - 1)))[sidx[i]])
}
put("s_ll", as.numeric(logLik(sg)))
put("s_ll0", -sg$null.deviance / 2)
writeLines(out, "r_refs.txt")
