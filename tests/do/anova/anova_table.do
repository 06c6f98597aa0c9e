* The anova table and term tests: error terms, replays, long term names
* and the errors.
insheet using mtcars.csv, clear

* am tested against cyl|am, which is tested against the residual itself.
anova mpg am / cyl|am /
display e(F_1) " " e(errorterm_1) " " e(ssdenom_1) " " e(dfdenom_1)
* Without the trailing slash cyl|am is only an error term.
anova mpg am / cyl|am
display "`e(errorterm_1)'" " " e(F_2)
test am / cyl|am
return list

* Replays switch the kind of sums of squares for display only.
anova mpg cyl am cyl#am
anova, sequential
display "`e(sstype)'" " " e(ss_1)

* Long names wrap; the numbers stand on the last label line.
rename disp a_very_long_displacement
rename drat rear_axle_ratio_of_car
anova mpg c.a_very_long_displacement#c.rear_axle_ratio_of_car#am cyl
test cyl c.a_very_long_displacement#c.rear_axle_ratio_of_car#am
test c.rear#c.a_very#am

* Errors.
capture noisily anova mpg cyl cyl
capture noisily test bogus
capture noisily test / cyl
capture noisily test cyl /
capture noisily test c.cyl
capture noisily test cyl, symbolic
regress mpg wt
capture noisily _reg_to_anova
* A failed call leaves the regression's results in place.
display "`e(cmd)'" " " e(N)
capture noisily _anovatest cyl

* predict after anova gives the fitted cell means.
quietly anova mpg cyl am
predict yh
predict res, residuals
summarize yh res

* The estimable functions behind a term test, and the whole basis.
quietly anova mpg cyl am cyl#am
test cyl, symbolic
test, symbolic
capture noisily test cyl / am, symbolic
