* assert over observations: counts, if/in, null, fast, rc0.
input x g
1 1
2 1
-3 1
4 2
-5 2
6 3
end
assert x > 0
assert x > 0, rc0
assert x > -10
assert x != 0 in 2/4
assert x > 0 in 1/1
assert x > 0 in 3/3
assert x > 0 if x < 0
assert x > 0 if 0
assert x > 0 if 0, null
assert x > 0, fast
* An expression that does not depend on the observation is tested once.
assert _N == 5
assert _n < 4
