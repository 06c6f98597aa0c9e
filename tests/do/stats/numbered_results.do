* The numbered results older programs read agree with the named ones.
clear
input x y g
1 2 1
4 3 1
2 5 2
8 1 2
5 4 3
3 6 3
end
summarize x
assert _result(1) == r(N) & _result(2) == r(sum_w) & _result(3) == r(mean)
assert _result(4) == r(Var) & _result(5) == r(min) & _result(6) == r(max) & _result(18) == r(sum)
assert _result(7) == . & _result(14) == .
summarize x [fw=g], meanonly
assert _result(1) == 12 & _result(3) == r(mean) & _result(18) == r(sum)
summarize x, detail
local k 0
foreach s in N sum_w mean Var min max p5 p10 p25 p50 p75 p90 p95 skewness kurtosis p1 p99 sum {
    local ++k
    assert _result(`k') == r(`s')
}
summarize x if x > 100, detail
assert _result(1) == 0 & _result(3) == .
* The slots belong to the last command: tabulate resets them.
tab g
assert _result(1) == . & _result(3) == .
tab x g, chi2 lrchi2 V gamma taub exact
local k 0
foreach s in N r c chi2 p chi2_lr p_lr p_exact CramersV gamma ase_gam taub ase_taub {
    local ++k
    assert _result(`k') == r(`s')
}
gen hi = x > 3
tab g hi if g < 3, exact
assert _result(8) == r(p_exact) & _result(14) == r(p1_exact) & r(p1_exact) < .
tab x y if x > 100
assert _result(1) == 0 & _result(2) == 0 & _result(3) == 0
* One-way analysis of variance.
oneway x g
local k 0
foreach s in N mss df_m rss df_r F {
    local ++k
    assert _result(`k') == r(`s')
}
assert _result(10) == r(chi2bart) & _result(11) == r(df_bart) & _result(7) == .
