*! logit: logistic regression
program logit
	version 14
	_logit `0'
end
