* memory: r() results, empty and with data (the table's figures for the
* engine's own objects change with the engine, so only relations are checked)
quietly memory
display r(data_data_u) "  " r(data_strl_u)
assert r(data_data_a) >= 0 & r(kelvo_matrices_a) == 0
set obs 1000
generate double x = _n
generate str10 s = "abc"
matrix A = (1, 2 \ 3, 4)
quietly memory
assert r(data_data_u) == 1000 * c(width)
assert r(data_data_a) >= r(data_data_u)
assert r(kelvo_matrices_a) > 0
assert r(data_etc_u) > 0 & r(data_etc_a) >= r(data_etc_u)
assert r(maxvar_a) > 0 & r(other_a) > 0
assert "`r(N_cur)'" == ""
* the old names as well under version 11
version 11: quietly memory
display r(N_cur) "  " r(k) "  " r(M_data) "  " r(size_ptr)
assert r(data_data_u) == 1000 * c(width)
capture noisily memory now
display _rc
