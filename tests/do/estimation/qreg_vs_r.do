* Quantile regression coefficients and minimised deviations against R;
* the reference values come from make_qreg_refs.R.
quietly run qreg_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-5 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define check
	args tag vars
	foreach v of local vars {
		local c = cond("`v'" == "cons", "_cons", "`v'")
		close _b[`c'] `tag'_b_`v'
	}
	close e(sum_adev) `tag'_adev
end
quietly qreg mpg wt hp
check q50 "wt hp cons"
quietly qreg mpg wt hp, quantile(.25)
check q25 "wt hp cons"
quietly qreg mpg wt [fweight=carb], quantile(75)
check q75w "wt cons"
quietly qreg mpg wt qsec am, q(.9)
check q90 "wt qsec am cons"
display "all agree"
