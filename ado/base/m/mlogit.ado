*! mlogit: multinomial logistic regression
program mlogit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _mlogit `0'
		exit
	}
	_mlogit `0'
end
