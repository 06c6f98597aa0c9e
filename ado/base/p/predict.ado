*! predict: predictions after estimation
program predict
	version 14
	_predict `0'
end
