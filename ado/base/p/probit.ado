*! probit: probit regression
program probit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _probit `0'
		exit
	}
	_probit `0'
end
