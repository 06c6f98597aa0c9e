*! regress: linear regression by least squares
program regress
	version 14
	_regress `0'
end
