# Reference values for the factor-variable estimation case, made once with
# R (lm, glm with factor()) and kept beside it: Rscript make_fv_refs.R
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
coefs <- function(prefix, m, terms, names) {
  b <- coef(m)
  se <- sqrt(diag(vcov(m)))
  for (i in seq_along(terms)) {
    put(paste0(prefix, "_b_", names[i]), b[terms[i]])
    put(paste0(prefix, "_se_", names[i]), se[terms[i]])
  }
}

d <- read.csv("mtcars.csv")
d$fcyl <- factor(d$cyl)
d$fam <- factor(d$am)

# regress mpg i.cyl wt
m1 <- lm(mpg ~ fcyl + wt, data = d)
coefs("r1", m1, c("fcyl6", "fcyl8", "wt", "(Intercept)"), c("c6", "c8", "wt", "cons"))

# regress mpg c.wt##i.am ib8.cyl
d$cyl8 <- relevel(d$fcyl, ref = "8")
m2 <- lm(mpg ~ wt * fam + cyl8, data = d)
coefs("r2", m2, c("wt", "fam1", "wt:fam1", "cyl84", "cyl86", "(Intercept)"),
      c("wt", "am1", "amwt", "c4", "c6", "cons"))
put("r2_r2", summary(m2)$r.squared)
for (i in 1:3) put(paste0("r2_xb", i), fitted(m2)[i])
# test 4.cyl 6.cyl: the Wald F of both coefficients
R <- rbind(c(0, 0, 0, 1, 0, 0), c(0, 0, 0, 0, 1, 0))
b <- coef(m2)[c("(Intercept)", "wt", "fam1", "cyl84", "cyl86", "wt:fam1")]
V <- vcov(m2)[names(b), names(b)]
Rb <- R %*% b
put("r2_F", as.numeric(t(Rb) %*% solve(R %*% V %*% t(R)) %*% Rb) / 2)

# logit am i.cyl wt
tight <- glm.control(epsilon = 1e-14, maxit = 100)
m3 <- glm(am ~ fcyl + wt, data = d, family = binomial, control = tight)
coefs("r3", m3, c("fcyl6", "fcyl8", "wt", "(Intercept)"), c("c6", "c8", "wt", "cons"))
put("r3_ll", as.numeric(logLik(m3)))

# probit vs c.wt i.gear
d$fgear <- factor(d$gear)
m4 <- glm(vs ~ wt + fgear, data = d, family = binomial(link = "probit"), control = tight)
# glm's probit variance uses the expected information; the engine inverts
# the observed one, so the reference does too.
X <- model.matrix(m4); xb <- drop(X %*% coef(m4)); yy <- d$vs
lam <- ifelse(yy == 1, dnorm(xb) / pnorm(xb), -dnorm(xb) / pnorm(-xb))
V4 <- solve(crossprod(X * sqrt(lam * (xb + lam))))
nm4 <- c("wt", "fgear4", "fgear5", "(Intercept)")
short4 <- c("wt", "g4", "g5", "cons")
for (i in 1:4) {
  put(paste0("r4_b_", short4[i]), coef(m4)[nm4[i]])
  put(paste0("r4_se_", short4[i]), sqrt(V4[nm4[i], nm4[i]]))
}
put("r4_ll", as.numeric(logLik(m4)))

# The plain sandwich of regress mpg wt hp, alone and by cyl, without the
# finite-sample factors.
suppressMessages(library(sandwich))
m5 <- lm(mpg ~ wt + hp, data = d)
h0 <- sqrt(diag(vcovHC(m5, type = "HC0")))
c0 <- sqrt(diag(vcovCL(m5, cluster = d$cyl, type = "HC0", cadjust = FALSE)))
nm5 <- c("wt", "hp", "(Intercept)")
short5 <- c("wt", "hp", "cons")
for (i in 1:3) {
  put(paste0("h_hc0_", short5[i]), h0[nm5[i]])
  put(paste0("h_cl0_", short5[i]), c0[nm5[i]])
}

writeLines(out, "r_fv_refs.txt")
