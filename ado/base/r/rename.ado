*! version 1.0.0
program define rename
	_rename `0'
end
