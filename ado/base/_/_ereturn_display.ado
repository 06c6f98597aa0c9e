*! _ereturn_display: shows posted estimation results
program _ereturn_display
	version 14
	syntax [, *]
	if "`e(depvar)'" != "" {
		display as text "Dependent variable: " as result "`e(depvar)'"
	}
	if "`e(N)'" != "" {
		display as text "Number of obs = " as result e(N)
	}
	matrix list e(b), title(coefficients) `options'
	capture local names : colnames e(V)
	if _rc == 0 {
		matrix list e(V), title(variance) `options'
	}
end
