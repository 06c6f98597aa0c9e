* Conditional logit estimates, standard errors and log likelihoods against
* R on simulated matched data (groups with one and with two positive
* outcomes); the reference values come from make_clogit_refs.R.
quietly run clogit_refs.txt
insheet using clogit_sim.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-5 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define check
	args tag
	foreach v in x1 x2 {
		close _b[`v'] `tag'_b_`v'
		close _se[`v'] `tag'_se_`v'
	}
	close e(ll) `tag'_ll
	close e(ll_0) `tag'_ll0
end
quietly clogit y x1 x2, group(grp)
check cm
* the evaluator command at the estimates: the same likelihood, a zero
* gradient and the inverse variance as the negative Hessian
matrix bb = e(b)
matrix VV = e(V)
_clogit_lf y x1 x2, group(grp) beta(bb) lnf(L) grad(G) h(HH)
close L cm_ll
assert abs(G[1,1]) < 1e-6 & abs(G[1,2]) < 1e-6
matrix D = HH * VV
assert reldif(D[1,1], 1) < 1e-6 & abs(D[1,2]) < 1e-6
bysort grp: generate npos = sum(y)
by grp: replace npos = npos[_N]
quietly clogit y x1 x2 if npos == 1, strata(grp)
check c1
display "all agree"
