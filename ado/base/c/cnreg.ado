*! cnreg: censored normal regression with a censoring variable
program cnreg
	version 14
	_cnreg `0'
end
