* Rows laid out again as variables come and go, over enough observations to
* fill several segments: every cell keeps its value, whatever the row's
* length.
clear
set obs 300000
generate double d1 = _n
forvalues k = 2/9 {
    generate double d`k' = _n * `k'
    local bad d1 != _n
    forvalues j = 2/`k' {
        local bad `bad' | d`j' != _n * `j'
    }
    quietly count if `bad'
    display "`k' variables, cells wrong: " r(N)
}
generate byte b = mod(_n, 100)
generate str3 s = string(mod(_n, 997))
generate float f = _n / 4
generate int i = mod(_n, 30000)
quietly count if `bad' | b != mod(_n, 100) | s != string(mod(_n, 997)) | f != float(_n / 4) | i != mod(_n, 30000)
display "mixed types, cells wrong: " r(N)
drop d2-d8
quietly count if d1 != _n | d9 != _n * 9 | b != mod(_n, 100) | s != string(mod(_n, 997))
display "after drop, cells wrong: " r(N)
generate double e = d1 + d9
quietly count if e != _n * 10 | f != float(_n / 4) | i != mod(_n, 30000)
display "after narrower rows widen again, cells wrong: " r(N)
