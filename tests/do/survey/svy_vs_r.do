* _svy means, totals, a ratio and group means with strata vs, PSUs cyl and
* probability weights carb, against R's survey package (make_survey_refs.R).
quietly run survey_refs.txt
set type double
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-9 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
_svy mpg hp [pw=carb], strata(vs) psu(cyl) b(b) variance(V)
return list
matrix list b
matrix list V
close b[1,1] mean_mpg
close b[1,2] mean_hp
forvalues i = 1/2 {
	forvalues j = 1/2 {
		close V[`i',`j'] vmean_`i'_`j'
	}
}
_svy mpg [pw=carb], strata(vs) psu(cyl) type(total)
return list
close r(estimate) tot_mpg
close r(Var) vtot_mpg
_svy hp wt [pw=carb], strata(vs) psu(cyl) type(ratio)
close r(estimate) ratio
close r(Var) vratio
* group means: group 1 automatic, group 2 manual cars
generate grp = am + 1
_svy mpg [pw=carb], psu(cyl) by(grp) nby(2) b(bb) variance(VV) obs(o) npop(np)
return list
matrix list bb
matrix list o
matrix list np
close bb[1,1] by_0
close bb[1,2] by_1
forvalues i = 1/2 {
	forvalues j = 1/2 {
		close VV[`i',`j'] vby_`i'_`j'
	}
}
* the simple-random-sampling variance behind the design effect
_svy mpg [pw=carb], strata(vs) psu(cyl) vsrs(*)
close r(Var_srs) vsrs_mean
generate npsu = 10
_svy mpg [pw=carb], strata(vs) psu(cyl) fpc(npsu)
close r(estimate) fmean
close r(Var) vfmean
_svy mpg, psu(cyl)
close r(estimate) umean
close r(Var) vumean
_svy mpg [pw=carb], strata(vs) psu(cyl) type(total) vsrs(*)
close r(Var_srs) vsrs_tot
_svy mpg [pw=carb], psu(cyl) by(grp) nby(2) vsrs(Vs) srssubpop
matrix list Vs
close Vs[1,1] vsrs_by_0
close Vs[2,2] vsrs_by_1
assert Vs[1,2] == 0
