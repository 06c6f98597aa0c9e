*! cnreg: censored normal regression with a censoring variable
program cnreg, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _cnreg `0'
		exit
	}
	_cnreg `0'
end
