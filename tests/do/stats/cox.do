* cox: layouts, options, the variables it makes, replay and errors
clear
input t d x z g w
1 1 0.5 1 1 1
2 1 1.2 0 1 2
2 1 -0.3 1 2 1
3 0 0.8 0 2 1
4 1 2.0 1 1 3
4 1 -1.0 0 2 1
5 0 0.1 1 1 2
6 1 0.7 0 2 1
7 0 1.5 1 1 1
8 1 -0.2 0 2 2
end
cox t x z, dead(d)
ereturn list
* without the refining steps the main iterations' estimates are kept
cox t x z, dead(d) norefine noheader
* replay with hazard ratios
cox, hr
cox t x z, dead(d) efron nolog noheader
cox t x z, dead(d) exactp nolog
cox t x z, dead(d) exactm nolog
* strata, residuals and baseline functions
cox t x z, dead(d) strata(g) nolog mgale(mg) basesurv(s0) basechazard(h0) basehc(hc) schoenfeld(sc*) esr(e1 e2) scaledsch(ss*)
list mg s0 hc h0 sc1 sc2 ss1 ss2, sep(0)
* martingale residuals sum to zero in each stratum
forvalues s = 1/2 {
    summarize mg if g == `s', meanonly
    assert abs(r(sum)) < 1e-12
}
drop mg s0 hc h0 sc1 sc2 e1 e2 ss1 ss2
* fweights count records: e(N) is the weight total
cox t x [fw=w], dead(d) nolog
assert e(N) == 15
* entry times
gen t0 = t / 2
cox t x, dead(d) t0(t0) nolog
* one fit per by-group; a replay is not possible under by
by g, sort: cox t x, dead(d) nolog
capture noisily by g: cox
assert _rc == 190
* a covariate that repeats an earlier one is omitted with a note
gen x2 = 2 * x
cox t x x2, dead(d) nolog
assert e(df_m) == 1
drop x2
* without covariates
cox t, dead(d)
* errors
capture noisily cox t x, dead(d) efron breslow
assert _rc == 198
capture noisily cox t x [fw=w], dead(d) efron
assert _rc == 101
capture noisily cox t x [fw=w], dead(d) exactp
assert _rc == 101
capture noisily cox t x [pw=w], dead(d) exactm
assert _rc == 101
capture noisily cox t x, dead(d) exactp robust
assert _rc == 101
capture noisily cox t x [iw=w], dead(d) robust
assert _rc == 101
capture noisily cox t x, dead(d) exactp schoenfeld(q1)
assert _rc == 101
capture noisily cox t i.g x, dead(d)
assert _rc == 101
capture noisily cox t x, dead(d) t0(t)
assert _rc == 498
capture noisily cox t x if t < 2, dead(d)
assert _rc == 2000
capture noisily cox t x, esr(a b)
assert _rc == 198
capture noisily cox t x, mgale(x)
assert _rc == 110
capture noisily cox t x, nosuch
assert _rc == 198
summarize t, meanonly
capture noisily cox
assert _rc == 301
