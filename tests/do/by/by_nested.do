* A by-able program may run by itself: each loop keeps its own marker and
* macros, and nothing is left behind.
input g h
1 1
1 2
2 1
end
sort g h
program define inner, byable(recall, noheader)
  display "  inner byvars=`byvars' groups=" `byindex'[_N]
end
program define outer, byable(recall, noheader)
  display "outer byvars=`byvars' groups=" `byindex'[_N]
  by g h: inner
  display "outer again groups=" `byindex'[_N]
end
by g: outer
describe, short
