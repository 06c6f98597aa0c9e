*! oprobit: ordered probit regression
program oprobit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _oprobit `0'
		exit
	}
	_oprobit `0'
end
