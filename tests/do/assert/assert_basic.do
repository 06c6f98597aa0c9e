* assert: true, false, missing is true, quiet, missing expression.
assert 1 == 1
assert 1 == 2
assert .
quietly assert 1 == 2
capture assert 1 == 2
display _rc
assert
assert if 1
assert 1, bogus
assert 1 == 2, rc0
assert 1 == 2, r n f
