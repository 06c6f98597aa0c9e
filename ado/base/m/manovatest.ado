*! manovatest: multivariate tests after manova
program manovatest
	version 14
	if _caller() < 11 {
		_manovatest10 `0'
		exit
	}
	_manovatest `0'
end
