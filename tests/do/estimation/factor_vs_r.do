* Factor-variable regressors against R (lm and glm with factor()); the
* reference values come from make_fv_refs.R.
quietly run r_fv_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define check
	args prefix pairs
	foreach p of local pairs {
		gettoken c r : p, parse(":")
		local r = substr("`r'", 2, .)
		close _b[`c'] `prefix'_b_`r'
		close _se[`c'] `prefix'_se_`r'
	}
end
regress mpg i.cyl wt
check r1 "6.cyl:c6 8.cyl:c8 wt:wt _cons:cons"
* The base level is posted with a zero coefficient and variance.
matrix list e(b)
display _b[4b.cyl] " " _se[4b.cyl]

regress mpg c.wt##i.am ib8.cyl
check r2 "wt:wt 1.am:am1 1.am#c.wt:amwt 4.cyl:c4 6.cyl:c6 _cons:cons"
close e(r2) r2_r2
display e(df_m) " " e(rank)
predict xb
forvalues i = 1/3 {
	close xb[`i'] r2_xb`i'
}
test 4.cyl 6.cyl
close r(F) r2_F
* A base level cannot be tested.
test 8.cyl

logit am i.cyl wt, nolog
check r3 "6.cyl:c6 8.cyl:c8 wt:wt _cons:cons"
close e(ll) r3_ll
display e(df_m) " " e(rank)
predict p
summarize p

probit vs c.wt i.gear, nolog
check r4 "wt:wt 4.gear:g4 5.gear:g5 _cons:cons"
close e(ll) r4_ll
matrix list e(V)

* Omitted terms and an interaction without main effects.
regress mpg o.wt hp
regress mpg i.cyl#c.wt
