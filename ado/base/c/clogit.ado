*! clogit: conditional (fixed-effects) logistic regression
program clogit
	version 14
	_clogit `0'
end
