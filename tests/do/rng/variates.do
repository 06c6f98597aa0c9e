* Random variates: argument forms, their streams, and bad parameters.
set rng mt64
set seed 42
local a = rnormal()
set seed 42
local b = rnormal(0)
set seed 42
local c = rnormal(0, 1)
display (`a' == `b') + (`b' == `c')
* set seed seeds the generator in force; the _kiss32 and _mt64 forms draw
* from their own stream, the plain form from the one set rng chooses (the
* values after the same seed agree).
set rng kiss32
set seed 42
display %12.8f rnormal_mt64(5, 2) _n %12.8f rnormal_kiss32(5, 2)
set rng mt64
set seed 42
display %12.8f rnormal_mt64(5, 2) _n %12.8f rnormal_kiss32(5, 2)
set seed 42
display %12.8f rnormal(5, 2)
set rng kiss32
set seed 42
display %12.8f rnormal(5, 2)
* rlogistic(s) has mean 0; rweibull(a, b) has location 0.
set seed 7
local x = rlogistic(3)
set seed 7
display rlogistic(0, 3) == `x'
set seed 7
local x = rweibull(2, 3)
set seed 7
display rweibull(2, 3, 0) == `x'
* Counts are whole numbers in their support.
set obs 2000
set seed 2026
generate double p = rpoisson(4.5)
generate double b = rbinomial(30, 0.25)
generate double h = rhypergeometric(50, 20, 10)
generate double n = rnbinomial(2, 0.5)
assert p == floor(p) & p >= 0
assert b == floor(b) & inrange(b, 0, 30)
assert h == floor(h) & inrange(h, 0, 10)
assert n == floor(n) & n >= 0
generate double g = rgamma(0.5, 2)
generate double be = rbeta(0.5, 0.5)
generate double t = rt(3)
generate double ig = rigaussian(1, 2)
generate double e = rexponential(3)
assert g > 0 & inrange(be, 0, 1) & t < . & ig > 0 & e > 0
* Bad parameters give missing values.
display rbeta(-1, 2)
display rgamma(1, 0)
display rnormal(0, -1)
display rpoisson(-1)
display rbinomial(10.5, 0.5)
display rbinomial(10, 2)
display rnbinomial(2, 0)
display rhypergeometric(10, 11, 3)
display rchi2(0)
display rt(.)
display rigaussian(0, 1)
display rexponential(-1)
display rweibullph(1, 1, .)
