*! version 1.0.0
program define describe
	_describe `0'
end
