* The sandwich variance after a regression from a score residual and an
* inner-product factor; reference values from make_fv_refs.R.
quietly run r_fv_refs.txt
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-6 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
* Without results of a plain regression.
capture noisily _huber
display _rc
sort cyl
quietly regress mpg wt hp
* A plain regression is not redisplayed.
capture _huber
display _rc
predict double e, resid
generate one = 1
capture noisily _huber e
display _rc
_huber e one
foreach v in wt hp cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _se[`c'] h_hc0_`v'
}
display e(cmd) " " e(depvar) " " e(N) " " e(df_r)
* Replayed, then clustered by runs of cyl.
_huber
quietly regress mpg wt hp
_huber e one, group(cyl) eform(ratio)
foreach v in wt hp cons {
	local c = cond("`v'" == "cons", "_cons", "`v'")
	close _se[`c'] h_cl0_`v'
}
