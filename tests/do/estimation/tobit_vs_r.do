* Tobit estimates, standard errors (sigma's too) and log likelihoods against
* R; the reference values come from make_tobit_refs.R.
quietly run tobit_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define check
	args tag vars
	foreach v of local vars {
		local c = cond("`v'" == "cons", "_cons", "`v'")
		close _b[`c'] `tag'_b_`v'
		close _se[`c'] `tag'_se_`v'
	}
	close _b[_se] `tag'_sigma
	close _se[_se] `tag'_se_sigma
	close e(ll) `tag'_ll
end
quietly tobit mpg wt hp, ll(17)
check tl "wt hp cons"
quietly tobit mpg wt, ll(15) ul(27)
check tb "wt cons"
quietly tobit mpg wt [fweight=carb], ll(17)
check tw "wt cons"
* the same model through a censoring variable
generate byte c = cond(mpg <= 15, -1, cond(mpg >= 27, 1, 0))
generate double y = cond(c == -1, 15, cond(c == 1, 27, mpg))
quietly cnreg y wt, censored(c)
check tb "wt cons"
display "all agree"
