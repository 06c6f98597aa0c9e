* The regression options that change the output and the errors of the
* fitting options.
insheet using mtcars.csv, clear
regress mpg wt hp, absorb(carb)
regress mpg wt hp, absorb(carb) cluster(carb) fe
* A named score variable: y - x'b, and under absorb() x'b - y within the
* categories; "." outside the sample.
regress mpg wt hp in 1/20, score(s1)
predict double r1, residuals
assert reldif(s1, r1) < 1e-12 if _n <= 20
assert s1 == . if _n > 20
display e(scorevars)
regress mpg wt hp, absorb(carb) score(s2)
quietly regress mpg wt hp i.carb
predict double r2, residuals
assert reldif(s2, -r2) < 1e-9
regress mpg wt hp [aweight=disp], robust score(s3)
predict double r3, residuals
assert reldif(s3, r3) < 1e-12
regress mpg wt hp, score(s1)
* Under robust the conventional variance stays as e(V_modelbased).
quietly regress mpg wt hp
matrix V0 = e(V)
quietly regress mpg wt hp, robust
assert mreldif(e(V_modelbased), V0) < 1e-12
regress mpg wt hp, eform(exp b) notable
regress, eform(exp b) noheader
regress mpg wt hp, eform(abcdefghijk) noheader
regress mpg wt hp, eform(abcdefghijkl)
regress mpg wt hp, depname(miles) noheader
display e(depvar)
gen c4 = cyl == 4
gen c6 = cyl == 6
regress mpg wt c4 c6, hascons noheader
foreach d in 0 2147483647 3e9 -1 {
	capture noisily regress mpg wt hp, dof(`d')
}
regress mpg wt hp, dof(2147483646) noheader
display e(df_r)
foreach o in "absorb(carb) noconstant" "absorb(carb) hascons" "absorb(carb) hc2" "absorb(carb) hc3" "absorb(carb) beta" "absorb(carb) cluster(cyl)" "absorb(carb) robust" "absorb(carb) cluster(carb)" "hc2 cluster(cyl)" {
	capture noisily quietly regress mpg wt hp, `o'
	display "`o': " _rc
}
capture noisily regress mpg wt hp (wt disp drat), absorb(carb)
display _rc
* norobust cannot undo the sandwich of sampling weights.
capture noisily regress mpg wt [pweight=disp], norobust
display _rc
capture noisily logit am wt [pweight=disp], norobust
display _rc
* Scores of logit: y - p in the sample, "." outside it, unweighted.
quietly logit am wt in 1/24 [fweight=gear], score(ls)
predict double p in 1/24, pr
assert reldif(ls, am - p) < 1e-12 if _n <= 24
assert ls == . if _n > 24
capture noisily logit am wt, score(ls)
* Influence statistics would leave out the absorbed group means.
quietly regress mpg wt hp, absorb(carb)
capture noisily predict hh, hat
predict xa, xb
* A string variable gives the same groups and clusters as the numbers.
generate str5 carbs = string(carb)
replace carbs = "" in 1
quietly regress mpg wt hp in 2/32, absorb(carb) cluster(carb)
matrix V1 = e(V)
quietly regress mpg wt hp, absorb(carbs) cluster(carbs)
assert mreldif(e(V), V1) < 1e-12 & e(N_clust) == 6 & e(N) == 31
quietly logit am wt, cluster(carbs)
display e(N_clust)
* plus leaves the table open for more rows.
regress mpg wt, noheader plus
