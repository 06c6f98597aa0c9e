*! version 1.0.0
program define label
	_label `0'
end
