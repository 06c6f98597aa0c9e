*! mlogit: multinomial logistic regression
program mlogit
	version 14
	_mlogit `0'
end
