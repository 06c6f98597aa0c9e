*! qreg: quantile regression
program qreg, eclass
	version 14
	if replay() {
		if "`e(cmd)'" != "qreg" {
			error 301
		}
		syntax [, Level(cilevel)]
		Display, level(`level')
		exit
	}
	syntax varlist(numeric fv ts) [if] [in] [aw fw iw] [, Quantile(real 0.5) Level(cilevel) noConstant *]
	marksample touse
	if `quantile' >= 1 {
		local quantile = `quantile'/100
	}
	if `quantile' <= 0 | `quantile' >= 1 {
		display as error "quantile(`quantile') out of range"
		exit 198
	}
	_qreg `varlist' if `touse' [`weight'`exp'], quantile(`quantile') `constant' `options'
	tempname b V
	matrix `b' = get(_b)
	local N = r(N)
	local q = r(q)
	local f = r(f_r)
	local sum_adev = r(sum_adev)
	local sum_rdev = r(sum_rdev)
	local q_v = r(q_v)
	local convcode = r(convcode)
	local df_m = r(df_m)
	local ic = r(ic)
	gettoken dep rhs : varlist
	quietly matrix accum `V' = `rhs' if `touse' [`weight'`exp'], `constant'
	* The density at the quantile gives the variance q(1-q)/f^2 (X'WX)^-1.
	matrix `V' = (`q'*(1-`q')/(`f'^2)) * syminv(`V')
	local df_r = `N' - `df_m' - ("`constant'" == "")
	ereturn post `b' `V', esample(`touse') depname(`dep') obs(`N') dof(`df_r')
	ereturn scalar df_m = `df_m'
	ereturn scalar q = `q'
	ereturn scalar q_v = `q_v'
	ereturn scalar sum_adev = `sum_adev'
	ereturn scalar sum_rdev = `sum_rdev'
	ereturn scalar f_r = `f'
	ereturn scalar convcode = `convcode'
	ereturn scalar ic = `ic'
	ereturn local predict "qreg_p"
	ereturn local title "Quantile regression"
	ereturn local cmd "qreg"
	Display, level(`level')
end

program Display
	syntax [, Level(cilevel)]
	if e(q) == 0.5 {
		local title "Median regression"
	}
	else {
		local title = string(e(q), "%9.0g") + " Quantile regression"
	}
	display
	display as text "`title'" _col(53) "Number of obs =" as result %10.0g e(N)
	display as text "  Raw sum of deviations " as result %9.0g e(sum_rdev) as text " (about " as result %9.0g e(q_v) as text ")"
	display as text "  Min sum of deviations " as result %9.0g e(sum_adev) _col(53) as text "Pseudo R2     =" as result %10.4f 1 - e(sum_adev)/e(sum_rdev)
	display
	_coef_table
end
