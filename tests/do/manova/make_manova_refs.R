# Reference values for the manova cases, made once with R and kept beside
# them: Rscript make_manova_refs.R. iris.csv is R's iris data with short
# names (sl sw pl pw species). One-factor tests come from summary.manova;
# terms of a model with an interaction from car's type III tests with
# sum-to-zero contrasts.
suppressMessages(library(car))
out <- character()
put <- function(name, x) out <<- c(out, sprintf("scalar %s = %.17g", name, x))
tests <- c(Wilks = "W", Pillai = "P", "Hotelling-Lawley" = "L", Roy = "R")

iris2 <- read.csv("iris.csv")
fit <- manova(cbind(sl, sw, pl, pw) ~ species, data = iris2)
for (t in names(tests)) {
  s <- summary(fit, test = t)$stats
  put(paste0("iris_", tests[t], "_stat"), s["species", 2])
  put(paste0("iris_", tests[t], "_F"), s["species", "approx F"])
  put(paste0("iris_", tests[t], "_df1"), s["species", "num Df"])
  put(paste0("iris_", tests[t], "_df2"), s["species", "den Df"])
}

options(contrasts = c("contr.sum", "contr.poly"))
d <- read.csv("mtcars.csv")
d$cyl <- factor(d$cyl)
d$am <- factor(d$am)
m <- lm(cbind(mpg, disp) ~ cyl * am + wt, data = d)
a <- Anova(m, type = 3)
for (term in c("cyl", "am", "cyl:am", "wt")) {
  key <- gsub(":", "", term)
  ev <- Re(eigen(solve(a$SSPE) %*% a$SSP[[term]])$values)
  for (t in names(tests)) {
    put(paste0("mt_", key, "_", tests[t], "_stat"),
        switch(t, Wilks = prod(1 / (1 + ev)), Pillai = sum(ev / (1 + ev)),
               "Hotelling-Lawley" = sum(ev), Roy = max(ev)))
  }
}
writeLines(out, "manova_refs.txt")
