*! tobit: censored normal regression at fixed limits
program tobit
	version 14
	_tobit `0'
end
