*! logit: logistic regression
program logit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _logit `0'
		exit
	}
	_logit `0'
end
