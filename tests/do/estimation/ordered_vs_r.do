* Ordered logit and probit estimates, standard errors and log likelihoods
* against R; the reference values come from make_ordered_refs.R.
quietly run ordered_refs.txt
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
		local c = cond(substr("`v'", 1, 3) == "cut", "_`v'", "`v'")
		close _b[`c'] `tag'_b_`v'
		close _se[`c'] `tag'_se_`v'
	}
	close e(ll) `tag'_ll
end
quietly ologit gear wt hp
check ol "wt hp cut1 cut2"
quietly oprobit gear wt hp
check op "wt hp cut1 cut2"
quietly ologit gear wt [fweight=carb]
check olw "wt cut1 cut2"
quietly oprobit gear wt qsec, cluster(cyl)
check opc "wt qsec cut1 cut2"
quietly ologit gear wt qsec, robust
check olr "wt qsec cut1 cut2"
display "all agree"
* fitted probabilities of each outcome, by value and by position
quietly ologit gear wt hp
predict double p1 in 1/3
predict double p2 in 1/3, outcome(4)
predict double p3 in 1/3, outcome(#3) pr
forvalues i = 1/3 {
	forvalues j = 1/3 {
		close p`j'[`i'] ol_p`i'_`j'
	}
}
quietly oprobit gear wt hp
drop p1 p2 p3
predict double p1 in 1/3, outcome(#1)
predict double p2 in 1/3, outcome(#2)
predict double p3 in 1/3, outcome(5)
forvalues i = 1/3 {
	forvalues j = 1/3 {
		close p`j'[`i'] op_p`i'_`j'
	}
}
display "predictions agree"
