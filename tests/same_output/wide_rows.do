* rows grow past 64 bytes as variables are added one by one, each time laid
* out again over many storage segments; widths that are whole words and
* widths that are not.
clear
set seed 31
set obs 200000
generate double x = runiform()
forvalues k = 1/9 {
    generate double c`k' = x * `k' + _n
}
generate double c10 = c9 - x if _n > 5
generate byte b = mod(_n, 100)
generate float f = x / 3
generate double c11 = -x
save wide, replace
summarize c1 c9 c10 c11 b f
