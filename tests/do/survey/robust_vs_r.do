* _ROBUST on the scores of a regression of mpg on wt and hp: robust,
* clustered and design-based (strata, PSUs, weights, fpc, subpopulation)
* variances against R's sandwich and survey packages (make_survey_refs.R).
quietly run survey_refs.txt
set type double
insheet using mtcars.csv, clear
program define closem
	args m tag
	forvalues i = 1/3 {
		forvalues j = 1/3 {
			if reldif(`m'[`i',`j'], `tag'_`i'_`j') >= 1e-9 {
				display as error "`m'[`i',`j'] = " %20.0g `m'[`i',`j'] " but R has " %20.0g `tag'_`i'_`j'
				exit 9
			}
		}
	}
end
quietly regress mpg wt hp
predict double e, residuals
matrix accum XX = wt hp
matrix D = syminv(XX)
matrix V = D
_ROBUST e, variance(V) minus(3)
return list
matrix list V
closem V hc1
matrix V = D
_ROBUST e, variance(V) minus(3) cluster(cyl)
return list
closem V cl
* weighted least squares with the design: strata vs, PSUs cyl, pweights carb
quietly regress mpg wt hp [aw=carb]
predict double ew, residuals
matrix accum XWX = wt hp [iw=carb]
matrix Dw = syminv(XWX)
matrix V = Dw
_ROBUST ew [pw=carb], variance(V) strata(vs) psu(cyl)
return list
closem V svy
generate npsu = 10
matrix V = Dw
_ROBUST ew [pw=carb], variance(V) strata(vs) psu(cyl) fpc(npsu)
closem V svyf
matrix V = Dw
_ROBUST ew [pw=carb], variance(V) strata(vs)
return list
closem V svy0
* the subpopulation: its own fit, scores 0 outside it
quietly regress mpg wt hp [aw=carb] if am
predict double es, residuals
replace es = 0 if !am
matrix accum XWXs = wt hp [iw=carb] if am
matrix V = syminv(XWXs)
_ROBUST es [pw=carb], variance(V) strata(vs) psu(cyl) subpop(am)
return list
closem V sub
* the design variance of results posted by the user; the srs variance
matrix b = (1, 2, 3)
matrix colnames b = wt hp _cons
matrix V = Dw
ereturn post b V
_ROBUST ew [pw=carb], strata(vs) psu(cyl) vsrs(Vs)
matrix V = e(V)
closem V svy
display "`e(vcetype)' `e(clustvar)' " e(N_clust)
closem Vs srs
* factor-variable columns: the base level's row and column stay 0
quietly regress mpg wt i.cyl
predict double ef, residuals
matrix Df = e(V)/e(rmse)^2
matrix list Df
_ROBUST ef, variance(Df) minus(4)
matrix list Df
local at 1 3 4 5
forvalues i = 1/4 {
	forvalues j = 1/4 {
		local r : word `i' of `at'
		local c : word `j' of `at'
		if reldif(Df[`r',`c'], fv_`i'_`j') >= 1e-8 {
			display as error "Df[`r',`c'] = " %20.0g Df[`r',`c'] " but R has " %20.0g fv_`i'_`j'
			exit 9
		}
	}
}
assert Df[2,2] == 0
