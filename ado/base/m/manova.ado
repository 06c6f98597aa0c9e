*! manova: multivariate analysis of variance and covariance
program manova, byable(onecall)
	version 14
	if _caller() < 11 {
		if _by() {
			by `byvars'`byrc0': _manova10 `0'
			exit
		}
		_manova10 `0'
		exit
	}
	// Only the fit below version 11 runs per by group.
	if _by() {
		di as err "manova may not be combined with by"
		exit 190
	}
	_manova `0'
end
