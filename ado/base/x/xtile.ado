*! xtile: a new variable giving the quantile group of each observation
program define xtile
	version 14
	syntax newvarname =/exp [if] [in] [, Nquantiles(integer 2) ALTdef]
	tempvar x
	quietly generate double `x' = `exp' `if' `in'
	_pctile `x' `if' `in', nquantiles(`nquantiles') `altdef'
	quietly generate `typlist' `varlist' = 1 if `x' < .
	forvalues i = 1/`=`nquantiles' - 1' {
		quietly replace `varlist' = `varlist' + 1 if `x' > r(r`i') & `x' < .
	}
end
