*! clogit: conditional (fixed-effects) logistic regression
program clogit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _clogit `0'
		exit
	}
	_clogit `0'
end
