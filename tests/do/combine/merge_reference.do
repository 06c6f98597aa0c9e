* 1:1, m:1 and 1:m merges on random integer keys give the rows and _merge
* codes of the outer join another program made (fixtures/make_merge_reference.R).
quietly do fixtures/merge_reference.do
program define check
  args tag kind
  use ref_master_`tag', clear
  merge `kind' id using ref_using_`tag', noreport
  sort id x y
  * Row by row beside the expected result.
  merge 1:1 _n using ref_expected_`tag', generate(side) noreport
  assert side == 3
  assert id == e_id & x == e_x & y == e_y & _merge == e_m
  tabulate_codes
end
program define tabulate_codes
  forvalues k = 1/3 {
    quietly count if _merge == `k'
    display "_merge == `k': " r(N)
  }
end
check 11 1:1
check m1 m:1
check 1m 1:m
