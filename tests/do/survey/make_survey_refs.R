# Reference values for the linearized variances, made once with R and kept
# beside them: Rscript make_survey_refs.R > survey_refs.txt
# A regression of mpg on wt and hp: robust (HC1) and clustered variances
# from sandwich; the design-based variance with strata vs, PSUs cyl within
# them, probability weights carb (and a population count of PSUs per
# stratum) from survey::svyglm; design-based means, totals and ratios from
# svymean, svytotal and svyratio.
suppressMessages({library(sandwich); library(survey)})
d <- read.csv("mtcars.csv")
put <- function(name, x) cat(sprintf("scalar %s = %.17g\n", name, x))
putv <- function(tag, V) {
  V <- as.matrix(V)
  for (i in seq_len(nrow(V))) for (j in seq_len(ncol(V))) put(sprintf("%s_%d_%d", tag, i, j), V[i, j])
}
# R orders the coefficients (Intercept) first; Kelvo puts _cons last.
last <- function(V) { o <- c(2:nrow(V), 1); V[o, o] }
f <- lm(mpg ~ wt + hp, data = d)
putv("hc1", last(vcovHC(f, type = "HC1")))
putv("cl", last(vcovCL(f, cluster = ~cyl, type = "HC1")))
d$npsu <- 10
des <- svydesign(ids = ~cyl, strata = ~vs, weights = ~carb, data = d, nest = TRUE)
putv("svy", last(vcov(svyglm(mpg ~ wt + hp, design = des))))
desf <- svydesign(ids = ~cyl, strata = ~vs, weights = ~carb, fpc = ~npsu, data = d, nest = TRUE)
putv("svyf", last(vcov(svyglm(mpg ~ wt + hp, design = desf))))
# strata only: every observation its own PSU
des0 <- svydesign(ids = ~1, strata = ~vs, weights = ~carb, data = d)
putv("svy0", last(vcov(svyglm(mpg ~ wt + hp, design = des0))))
# a subpopulation: manual transmission cars
putv("sub", last(vcov(svyglm(mpg ~ wt + hp, design = subset(des, am == 1)))))
# means, totals and a ratio
m <- svymean(~mpg + hp, des)
put("mean_mpg", coef(m)[1]); put("mean_hp", coef(m)[2]); putv("vmean", vcov(m))
t <- svytotal(~mpg, des)
put("tot_mpg", coef(t)); put("vtot_mpg", vcov(t))
r <- svyratio(~hp, ~wt, des)
put("ratio", coef(r)); put("vratio", vcov(r))
# the mean of mpg by am (domains), PSUs only
desc <- svydesign(ids = ~cyl, weights = ~carb, data = d)
mb <- svyby(~mpg, ~am, desc, svymean, covmat = TRUE)
put("by_0", coef(mb)[1]); put("by_1", coef(mb)[2]); putv("vby", vcov(mb))
# the simple-random-sampling variance of the weighted fit:
# D (sum w u u') D sum(w) / (n - 1), u the score e x
X <- cbind(d$wt, d$hp, 1)
w <- d$carb
fw <- lm(mpg ~ wt + hp, data = d, weights = carb)
Dw <- solve(t(X) %*% (w * X))
u <- resid(fw) * X
putv("srs", Dw %*% (t(u) %*% (w * u)) %*% Dw * sum(w) / (nrow(d) - 1))
# the simple-random-sampling variance (with replacement) behind the design
# effect of the mean
m2 <- svymean(~mpg, des, deff = "replace")
put("vsrs_mean", vcov(m2) / deff(m2))
# robust variance with a factor variable: mpg on wt and the cyl levels
ff <- lm(mpg ~ wt + factor(cyl), data = d)
putv("fv", vcovHC(ff, type = "HC1")[c(2, 3, 4, 1), c(2, 3, 4, 1)])
# the mean with the population count of PSUs per stratum, and without
# weights or strata (PSUs cyl only)
mf <- svymean(~mpg, desf)
put("fmean", coef(mf)); put("vfmean", vcov(mf))
mu <- svymean(~mpg, svydesign(ids = ~cyl, probs = ~1, data = d))
put("umean", coef(mu)); put("vumean", vcov(mu))
t2 <- svytotal(~mpg, des, deff = "replace")
put("vsrs_tot", vcov(t2) / deff(t2))
# the srs variance within each group (srssubpop)
for (a in 0:1) {
  ms <- svymean(~mpg, subset(desc, am == a), deff = "replace")
  put(sprintf("vsrs_by_%d", a), vcov(ms) / deff(ms))
}
