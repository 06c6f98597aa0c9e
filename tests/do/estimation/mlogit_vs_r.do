* Multinomial logit estimates, standard errors, log likelihoods and
* predicted probabilities against R; the reference values come from
* make_mlogit_refs.R.
quietly run mlogit_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-5 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define check
	args tag eqs vars
	foreach e of local eqs {
		foreach v of local vars {
			local c = cond("`v'" == "cons", "_cons", "`v'")
			close [`e']_b[`c'] `tag'_b_`e'_`v'
			close [`e']_se[`c'] `tag'_se_`e'_`v'
		}
	}
	close e(ll) `tag'_ll
end
quietly mlogit gear wt hp
check m3 "4 5" "wt hp cons"
quietly mlogit gear mpg drat, baseoutcome(4)
check m4 "3 5" "mpg drat cons"
quietly mlogit gear wt [fweight=carb]
check mw "4 5" "wt cons"
quietly mlogit gear wt, cluster(cyl) base(5)
check mc "3 4" "wt cons"
quietly mlogit gear mpg drat, robust base(4)
check mr "3 5" "mpg drat cons"
display "all agree"
* predicted probabilities of each outcome: by value, by position, base
quietly mlogit gear wt hp
predict double p1 in 1/3, outcome(3)
predict double p2 in 1/3, outcome(#1)
predict double p3 in 1/3, outcome(5) pr
forvalues i = 1/3 {
	forvalues j = 1/3 {
		close p`j'[`i'] m3_p`i'_`j'
	}
	assert reldif(p1[`i'] + p2[`i'] + p3[`i'], 1) < 1e-12
}
display "predictions agree"
