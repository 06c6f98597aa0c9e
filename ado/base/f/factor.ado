*! factor: factor analysis and principal components
program factor, byable(onecall)
	version 8
	// The internal command analyses each by group itself.
	if _by() {
		by `byvars'`byrc0': factor_cmd8 `0'
		exit
	}
	factor_cmd8 `0'
end
