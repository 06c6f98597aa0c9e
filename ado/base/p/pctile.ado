*! pctile: a new variable holding the quantiles of an expression
program define pctile
	version 14
	syntax newvarname =/exp [if] [in] [, Nquantiles(integer 2) ALTdef]
	tempvar x
	quietly generate double `x' = `exp' `if' `in'
	_pctile `x' `if' `in', nquantiles(`nquantiles') `altdef'
	local k = `nquantiles' - 1
	if `k' > _N {
		display as error "nquantiles() must be no more than _N + 1"
		exit 198
	}
	quietly generate `typlist' `varlist' = .
	forvalues i = 1/`k' {
		quietly replace `varlist' = r(r`i') in `i'
	}
end
