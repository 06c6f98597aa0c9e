*! ologit: ordered logistic regression
program ologit
	version 14
	_ologit `0'
end
