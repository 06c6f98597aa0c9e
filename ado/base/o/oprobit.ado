*! oprobit: ordered probit regression
program oprobit
	version 14
	_oprobit `0'
end
