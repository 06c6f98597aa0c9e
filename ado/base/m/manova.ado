*! manova: multivariate analysis of variance and covariance
program manova
	version 14
	if _caller() < 11 {
		_manova10 `0'
		exit
	}
	_manova `0'
end
