# Reference values for the anova cases, made once with R and kept beside
# them: Rscript make_anova_refs.R. Partial sums of squares are car's type III
# with sum-to-zero contrasts, sequential ones anova() on lm.
suppressMessages(library(car))
options(contrasts = c("contr.sum", "contr.poly"))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
terms3 <- function(prefix, m, rows) {
  a <- Anova(m, type = 3)
  for (i in seq_along(rows)) {
    put(sprintf("%s_ss_%d", prefix, i), a[rows[i], "Sum Sq"])
    put(sprintf("%s_F_%d", prefix, i), a[rows[i], "F value"])
  }
}
terms1 <- function(prefix, m, rows) {
  a <- anova(m)
  for (i in seq_along(rows)) {
    put(sprintf("%s_ss_%d", prefix, i), a[rows[i], "Sum Sq"])
    put(sprintf("%s_F_%d", prefix, i), a[rows[i], "F value"])
  }
}

d <- read.csv("mtcars.csv")
d$cyl <- factor(d$cyl)
d$am <- factor(d$am)
d$gear <- factor(d$gear)

# anova mpg cyl am cyl#am
m1 <- lm(mpg ~ cyl * am, data = d)
terms3("p1", m1, c("cyl", "am", "cyl:am"))
terms1("s1", m1, c("cyl", "am", "cyl:am"))
put("m1_mss", sum((fitted(m1) - mean(d$mpg))^2))
put("m1_rss", deviance(m1))

# anova mpg cyl##am c.wt, and sequentially in the order cyl am c.wt cyl#am
m2 <- lm(mpg ~ cyl * am + wt, data = d)
terms3("p2", m2, c("cyl", "am", "cyl:am", "wt"))
m2s <- lm(mpg ~ cyl + am + wt + cyl:am, data = d)
terms1("s2", m2s, c("cyl", "am", "wt", "cyl:am"))

# anova mpg am cyl|am: cylinders nested within transmission
m3 <- lm(mpg ~ am + am:cyl, data = d)
terms3("p3", m3, c("am", "am:cyl"))

# anova mpg gear##am c.hp#am: empty cells leave gear#am nothing to add (no
# automatic car has five gears, no manual one three); a slope of hp in each
# transmission is hp and am:hp together.
m4 <- lm(mpg ~ gear + am + hp + gear:am + hp:am, data = d)
terms1("s4", m4, c("gear", "am"))
a4 <- anova(m4)
put("s4_ss_hp", a4["hp", "Sum Sq"] + a4["am:hp", "Sum Sq"])

# test cyl am after anova mpg cyl##am c.wt: both main effects jointly
lh <- linearHypothesis(m2, c("cyl1 = 0", "cyl2 = 0", "am1 = 0"))
put("t2_F", lh$F[2])
put("t2_ss", lh[2, "Sum of Sq"])

# anova mpg cyl am [fweight = carb]
m5 <- lm(mpg ~ cyl + am, data = d[rep(seq_len(nrow(d)), d$carb), ])
terms3("p5", m5, c("cyl", "am"))

# anova mpg cyl am, noconstant sequential: every cylinder level is kept
m6 <- lm(mpg ~ 0 + cyl + am, data = d)
terms1("s6", m6, c("cyl", "am"))
put("m6_rss", deviance(m6))

writeLines(out, "anova_refs.txt")
