* Two-stage least squares through regress with an instrument group.
insheet using mtcars.csv, clear
regress mpg wt hp (wt disp drat)
display "`e(model)'" " " e(df_m) " " e(df_r)
predict double r, residuals
quietly summarize r
display abs(r(mean)) < 1e-10 " " %9.6f r(sd)
regress mpg wt hp (wt disp drat), cluster(cyl)
* no constant: R-squared and F are missing
regress mpg wt hp (wt disp drat), noconstant
* errors: too few instruments, no regressor before the group, HC2
regress mpg wt hp (wt)
regress mpg (disp)
regress mpg wt hp (wt disp), hc2
