* anova below version 11: the command fits the model itself; its sums of
* squares agree with R (make_anova_refs.R) and with anova from version 11.
quietly run anova_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define terms
	args prefix n
	forvalues i = 1/`n' {
		close e(ss_`i') `prefix'_ss_`i'
		close e(F_`i') `prefix'_F_`i'
	}
end

version 10: anova mpg cyl am cyl*am
terms p1 3
display "`e(cmd)' `e(term_3)' `e(properties)' `e(cmdline)'"
* The constant comes first and the highest level of each factor is dropped:
* the constant is the mean of the last cell (8 cylinders, manual).
display _b[c1] " " _se[c3] " " e(rank)
version 10: anova, sequential
version 10: anova mpg cyl am cyl*am, sequential nooutput
terms s1 3

* Terms keep the order written; tests find them whatever the order of names.
quietly version 10: anova mpg cyl*am wt cyl am, continuous(wt)
display "`e(term_1)' `e(term_2)' `e(term_3)' `e(term_4)'"
test cyl
close r(F) p2_F_1
test c.cyl
test cyl am / cyl*am
test am*cyl
close r(F) p2_F_3

quietly version 10: anova mpg am cyl|am
terms p3 2
quietly version 10: anova mpg cyl am [fweight = carb]
terms p5 2
version 10: anova mpg cyl am [aweight = wt], nooutput

* Replays of the other generation are refused.
capture noisily anova, partial
anova mpg cyl
capture noisily version 10: anova

* Errors.
capture noisily version 10: anova mpg cyl cyl
capture noisily version 10: anova mpg / cyl
capture noisily version 10: anova mpg cyl*cyl
capture noisily version 10: anova mpg cyl wt am, category(cyl) continuous(wt)
capture noisily version 10: anova mpg cyl, category(am)
capture noisily version 10: anova mpg cyl wt, category(cyl) continuous(cyl)
capture noisily version 10: anova mpg cyl*am*vs*gear*carb*wt*hp*qsec*drat
capture noisily version 10: anova mpg cyl if mpg > 100
display _rc
version 10: anova mpg cyl wt*wt, continuous(wt)

* Levels are told apart in double precision: 16777216 and 16777217 are two.
clear
set obs 4
generate long id = 16777216 + (_n > 2)
generate y = cond(_n > 2, _n + 2, _n)
version 10: anova y id

* The factor table: level numbers are the values when they are 1 to 99.
clear
insheet using mtcars.csv
version 10: anova mpg cyl carb am, detail
generate tenth = gear / 10
version 10: anova mpg tenth, detail nooutput
version 10: anova, detail anova

* The estimable functions behind a term test.
quietly version 10: anova mpg cyl am cyl*am
test am, symbolic
