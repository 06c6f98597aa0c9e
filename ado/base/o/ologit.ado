*! ologit: ordered logistic regression
program ologit, byable(onecall)
	version 14
	// The internal command fits each by group itself.
	if _by() {
		by `byvars'`byrc0': _ologit `0'
		exit
	}
	_ologit `0'
end
