*! tobit: censored normal regression at fixed limits
program tobit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _tobit `0'
		exit
	}
	_tobit `0'
end
