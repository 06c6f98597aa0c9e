* Absorbed categories, the options that change the fit, the score
* variables of logit and probit and _rmcoll's outcome tables, against R
* (lm with one indicator per category, glm, sandwich, nnet, MASS); the
* reference values come from make_option_refs.R.
quietly run option_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
quietly regress mpg wt hp, absorb(carb)
foreach v in wt hp {
	close _b[`v'] a_b_`v'
	close _se[`v'] a_se_`v'
}
close _b[_cons] a_cons
close e(r2) a_r2
close e(r2_a) a_r2a
close e(rmse) a_rmse
close e(F) a_F
close e(ll) a_ll
close e(ll_0) a_ll0
close e(tss) a_tss
assert e(df_a) == 5 & e(df_r) == 24 & e(absvar) == "carb"
quietly regress mpg wt hp, absorb(carb) fe
close e(r2) a_r2w
close e(tss) a_tss
close _se[wt] a_se_wt
* Robust and clustered variances: the groups count as parameters, except
* in the cluster correction under fe, where they lie within the clusters.
foreach o in robust cluster clfe {
	local opt = cond("`o'" == "robust", "robust", cond("`o'" == "cluster", "cluster(carb)", "cluster(carb) fe"))
	local ref = cond("`o'" == "robust", "hc1", cond("`o'" == "cluster", "cl", "clfe"))
	quietly regress mpg wt hp, absorb(carb) `opt'
	foreach v in wt hp {
		close _se[`v'] a_`ref'_`v'
	}
}
quietly regress mpg wt hp [aweight=disp], absorb(carb)
close _b[wt] aw_b_wt
close _se[wt] aw_se_wt
close e(r2) aw_r2
close e(F) aw_F
quietly regress mpg wt hp [aweight=disp], absorb(carb) robust
close _se[wt] aw_hc1_wt
gen c4 = cyl == 4
gen c6 = cyl == 6
gen c8 = cyl == 8
quietly regress mpg wt c4 c6 c8, hascons
close _b[wt] h_b_wt
close _se[wt] h_se_wt
close _b[c4] h_b_c4
close _se[c4] h_se_c4
close e(r2) h_r2
close e(F) h_F
assert e(df_m) == 3 & e(df_r) == 28
quietly regress mpg wt hp disp drat, noconstant tsscons
close e(r2) t_r2
close e(F) t_F
close _se[wt] t_se_wt
assert e(df_m) == 3
quietly regress mpg wt hp, mse1
close _se[wt] mse1_se_wt
assert e(df_r) == 32 & e(rmse) == 1
quietly regress mpg wt hp, dof(20.7)
close _se[wt] dof_se_wt
assert e(df_r) == 20
quietly logit am wt hp, score(sl)
quietly probit am wt, score(sp)
forvalues i = 1/4 {
	close sl[`i'] sc_l`i'
	close sp[`i'] sc_p`i'
}
* The constant-only models of _rmcoll's outcome tables.
_rmcoll gear wt hp, mlogit
close r(ll_0) ml_ll0
matrix b0 = r(b0)
close b0[1,1] ml_b1
close b0[1,2] ml_b2
assert r(baseout) == 3 & r(ibaseout) == 1 & r(k_out) == 3
_rmcoll carb wt, ologit
close r(ll_0) ol_ll0
matrix c0 = r(b0)
forvalues j = 1/5 {
	close c0[1,`j'] ol_cut`j'
}
_rmcoll carb wt, oprobit
matrix c0 = r(b0)
forvalues j = 1/5 {
	close c0[1,`j'] op_cut`j'
}
