* Coefficients, standard errors and fit statistics against R (lm, sandwich,
* glm); the reference values come from make_refs.R.
quietly run r_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
quietly regress mpg wt hp
foreach v in wt hp cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _b[`c'] r_b_`v'
	close _se[`c'] r_se_`v'
}
close e(r2) r_r2
close e(r2_a) r_r2a
close e(F) r_F
close e(ll) r_ll
close e(rmse) r_rmse
predict double h in 1/3, hat
predict double cd in 1/3, cooksd
predict double rs in 1/3, rstudent
predict double sp in 1/3, stdp
forvalues i = 1/3 {
	close h[`i'] r_hat`i'
	close cd[`i'] r_cook`i'
	close rs[`i'] r_rstu`i'
	close sp[`i'] r_stdp`i'
}
foreach o in robust hc2 hc3 cluster {
	local opt = cond("`o'" == "cluster", "cluster(cyl)", "`o'")
	local ref = cond("`o'" == "robust", "hc1", cond("`o'" == "cluster", "cl", "`o'"))
	quietly regress mpg wt hp, `opt'
	foreach v in wt hp cons {
		local c = cond("`v'" == "cons", "_cons", "`v'")
		close _se[`c'] r_`ref'_`v'
	}
}
quietly regress mpg wt hp (wt disp drat)
foreach v in wt hp cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _b[`c'] iv_b_`v'
	close _se[`c'] iv_se_`v'
}
close e(rss) iv_rss
quietly logit am wt hp
foreach v in wt hp cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _b[`c'] l_b_`v'
	close _se[`c'] l_se_`v'
}
close e(ll) l_ll
close e(ll_0) l_ll0
quietly probit am wt
close _b[wt] p_b_wt
close _b[_cons] p_b_cons
close _se[wt] p_se_wt
close e(ll) p_ll
insheet using simlogit.csv, clear
quietly logit y x1 x2 x3
foreach v in x1 x2 x3 cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _b[`c'] s_b_`v'
	close _se[`c'] s_se_`v'
}
close e(ll) s_ll
close e(ll_0) s_ll0
quietly logit y x1 x2 x3, robust
foreach v in x1 x2 x3 cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _se[`c'] s_rob_`v'
}
display "all agree"
