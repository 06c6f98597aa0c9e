*! _ereturn_display: shows posted estimation results
program _ereturn_display
	version 14
	syntax [, EForm *]
	if "`e(N)'" != "" {
		display as text "Number of obs = " as result e(N)
	}
	capture local names : colnames e(V)
	if _rc == 0 {
		_coef_table, `eform' `options'
	}
	else {
		if "`e(depvar)'" != "" {
			display as text "Dependent variable: " as result "`e(depvar)'"
		}
		matrix list e(b), title(coefficients)
	}
end
