*! probit: probit regression
program probit
	version 14
	_probit `0'
end
