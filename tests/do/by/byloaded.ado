*! version 1.0.0
program define byloaded, byable(recall)
	di "byvars: `byvars' groups: " `byindex'[_N] " first: " _byn1()
end
