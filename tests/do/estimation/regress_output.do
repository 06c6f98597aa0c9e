* regress: the full output, replay, variants and errors.
insheet using mtcars.csv, clear
regress mpg wt hp
regress
regress mpg wt hp if cyl > 4, level(90)
regress mpg wt, noconstant
* standardized coefficients (R: b times sd(x)/sd(y) is -.6295545 and -.3614506)
regress mpg wt hp, beta noheader
regress mpg wt hp, beta cluster(cyl)
* a collinear regressor is omitted and keeps a zero coefficient
generate double wt2 = 2*wt
regress mpg wt wt2 hp
display _b[wt2] " " e(df_m) " " e(rank)
regress mpg wt hp [fweight=carb]
display e(N)
regress mpg wt hp [aweight=carb], robust
regress mpg wt hp, cluster(cyl)
display e(N_clust) " " e(df_r) " " "`e(clustvar)'" " " "`e(vcetype)'"
* sampling weights imply the robust variance
regress mpg wt [pweight=carb]
* parentheses in an if condition are not an instrument group
regress mpg wt if (cyl > 4) & (hp < 200), noheader
bysort am: regress mpg wt
* a perfect fit keeps the R-squared it computed
generate double y = 1 + 2*wt
regress y wt
* a constant-only model
regress mpg
display e(F)
* one cluster: the variance is unknown, not zero
generate one = 1
regress mpg wt, cluster(one)
logit am wt, cluster(one) nolog
* as many parameters as observations: the variance is unknown, not zero
regress mpg wt hp in 1/3
* vce() spells the same variances
foreach v in robust hc2 hc3 cluster {
	local o = cond("`v'" == "cluster", "cluster(cyl)", "`v'")
	quietly regress mpg wt hp, `o'
	scalar s1 = _se[wt]
	quietly regress mpg wt hp, vce(`=cond("`v'" == "cluster", "cluster cyl", "`v'")')
	assert _se[wt] == s1 & e(df_r) < .
}
quietly logit am wt, cluster(cyl)
scalar s1 = _se[wt]
quietly logit am wt, vce(cluster cyl)
assert _se[wt] == s1
regress mpg wt, vce(bootstrap)
logit am wt, vce(hc2)
* errors
regress mpg wt if mpg > 100
generate double fw = 1.5
regress mpg wt [fweight=fw]
regress mpg wt, nosuch
quietly logit am wt
regress
