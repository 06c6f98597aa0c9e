# Reference values for regression with absorbed categories, the options
# that change the fit (hascons, tsscons, mse1, dof), the score variables
# of logit and probit and the outcome tables of _rmcoll, made once with R
# (lm, glm, sandwich, nnet, MASS) and kept beside them:
# Rscript make_option_refs.R
suppressMessages(library(sandwich))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
se <- function(V, i) sqrt(diag(V))[i]

d <- read.csv("mtcars.csv")
N <- nrow(d)
# absorb(carb): the slopes of lm with one indicator per category.
m <- lm(mpg ~ wt + hp + factor(carb), data = d)
m0 <- lm(mpg ~ factor(carb), data = d)
K <- length(coef(m))
p <- 3  # the slopes and the constant
for (v in c("wt", "hp")) {
  put(paste0("a_b_", v), coef(m)[v])
  put(paste0("a_se_", v), se(vcov(m), v))
  put(paste0("a_hc1_", v), se(vcovHC(m, type = "HC1"), v))
  Vcl <- vcovCL(m, cluster = d$carb, type = "HC1")
  put(paste0("a_cl_", v), se(Vcl, v))
  # With fe the groups lie within the clusters: no group parameters in
  # the small-sample correction.
  put(paste0("a_clfe_", v), se(Vcl * (N - K) / (N - p), v))
}
put("a_cons", mean(d$mpg) - sum(coef(m)[c("wt", "hp")] * colMeans(d[, c("wt", "hp")])))
s <- summary(m)
put("a_r2", s$r.squared)
put("a_r2a", s$adj.r.squared)
put("a_rmse", s$sigma)
put("a_F", anova(m0, m)$F[2])
put("a_ll", as.numeric(logLik(m)))
put("a_ll0", as.numeric(logLik(m0)))
put("a_r2w", 1 - deviance(m) / deviance(m0))
put("a_tss", sum((d$mpg - mean(d$mpg))^2))

# Analytic weights under absorb().
mw <- lm(mpg ~ wt + hp + factor(carb), data = d, weights = disp)
mw0 <- lm(mpg ~ factor(carb), data = d, weights = disp)
put("aw_b_wt", coef(mw)["wt"])
put("aw_se_wt", se(vcov(mw), "wt"))
put("aw_hc1_wt", se(vcovHC(mw, type = "HC1"), "wt"))
put("aw_r2", summary(mw)$r.squared)
put("aw_F", anova(mw0, mw)$F[2])

# hascons: indicators of every cylinder count span the constant.
h <- lm(mpg ~ 0 + wt + factor(cyl), data = d)
hc <- lm(mpg ~ wt + factor(cyl), data = d)
put("h_b_wt", coef(h)["wt"])
put("h_se_wt", se(vcov(h), "wt"))
put("h_b_c4", coef(h)["factor(cyl)4"])
put("h_se_c4", se(vcov(h), "factor(cyl)4"))
put("h_r2", summary(hc)$r.squared)
put("h_F", summary(hc)$fstatistic[1])

# tsscons: no constant, R-squared about the mean.
t <- lm(mpg ~ 0 + wt + hp + disp + drat, data = d)
tss <- sum((d$mpg - mean(d$mpg))^2)
put("t_r2", 1 - deviance(t) / tss)
put("t_F", ((tss - deviance(t)) / 3) / (deviance(t) / (N - 4)))
put("t_se_wt", se(vcov(t), "wt"))

# mse1 and dof(): the same coefficients with the variance rescaled.
o <- lm(mpg ~ wt + hp, data = d)
X <- model.matrix(o)
put("mse1_se_wt", sqrt(diag(solve(crossprod(X))))[2])
put("dof_se_wt", se(vcov(o), "wt") * sqrt((N - 3) / 20))

# Scores of logit and probit: the derivative of each observation's log
# likelihood by its linear predictor.
g <- glm(am ~ wt + hp, family = binomial, data = d)
sl <- d$am - fitted(g)
pg <- glm(am ~ wt, family = binomial(link = "probit"), data = d)
xb <- predict(pg)
sp <- ifelse(d$am == 1, dnorm(xb) / pnorm(xb), -dnorm(xb) / pnorm(-xb))
for (i in 1:4) {
  put(paste0("sc_l", i), sl[i])
  put(paste0("sc_p", i), sp[i])
}

# Constant-only multinomial and ordered models, the outcome tables of
# _rmcoll: gear as the multinomial outcome (base: the most frequent, 3),
# carb as the ordered one.
# The log likelihoods come from the fitted models; the starting values in
# closed form (the fitted ones agree only to the fits' own tolerance).
suppressMessages(library(nnet)); suppressMessages(library(MASS))
mn <- multinom(factor(gear) ~ 1, data = d, trace = FALSE)
put("ml_ll0", as.numeric(logLik(mn)))
fg <- table(d$gear)
put("ml_b1", log(fg[["4"]] / fg[["3"]]))
put("ml_b2", log(fg[["5"]] / fg[["3"]]))
ol <- polr(factor(carb) ~ 1, data = d)
put("ol_ll0", as.numeric(logLik(ol)))
P <- cumsum(table(d$carb))[1:5] / nrow(d)
for (j in 1:5) put(paste0("ol_cut", j), qlogis(P[j]))
for (j in 1:5) put(paste0("op_cut", j), qnorm(P[j]))

writeLines(out, "option_refs.txt")
