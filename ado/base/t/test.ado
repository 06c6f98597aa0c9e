*! test: Wald tests of linear hypotheses after estimation
program test
	version 14
	_test `0'
end
