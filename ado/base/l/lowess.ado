*! lowess: locally weighted smooth of one variable on another
program lowess
	version 14
	syntax varlist(min=2 max=2 numeric) [if] [in], GENerate(name) [BWidth(real 0.8) MEAN noWEIGht]
	// noweight lands in the local that marksample reads as the weight kind
	local wopt `weight'
	local weight
	marksample touse
	confirm new variable `generate'
	tempvar s
	quietly gen double `s' = .
	_LOWESS `varlist' if `touse', lowess(`s') bwidth(`bwidth') `mean' `wopt'
	rename `s' `generate'
	label variable `generate' "lowess `varlist', bwidth(`bwidth')"
end
