* plug-ins: defined from a shared library, run as a command, through plugin
* call on the dataset and macros, and through plugin xeq
local lib : environment KELVO_TEST_PLUGIN
local lib4 : environment KELVO_TEST_PLUGIN_V4
! cp "`lib'" tp.plugin
! cp "`lib4'" tp4.plugin
* without using() the library is name.plugin along the ado path
program define tp, plugin
* defining it again is refused and keeps the first definition
capture noisily program define tp, plugin using("tp.plugin")
display _rc
tp world
display "$plugin_greeted"
set obs 5
generate x = _n
generate y = .
generate str5 s = ""
global plugin_in "ab"
plugin call tp x y s if x != 3 in 1/4, 2.5 extra
list
display plugin_sum
display "$plugin_out"
capture noisily plugin call tp x, 1
display _rc
capture noisily plugin call nosuch x y
display _rc
capture noisily plugin call
display _rc
plugin xeq tp xeq_matrix
matrix list P
capture noisily plugin xeq tp no_such_symbol
display _rc
capture noisily plugin frob tp
display _rc
* refused libraries
capture noisily program define tp4, plugin
display _rc
capture noisily program define tpurl, plugin using("http://example.com/tp.plugin")
display _rc
capture noisily program define tpmiss, plugin using("nosuch.plugin")
display _rc
! printf 'not a library' > junk.plugin
capture noisily program define junk, plugin
display _rc
* dropping the program closes it; it can be defined again
program drop tp
capture noisily tp again
display _rc
program define tp, plugin using("./tp.plugin")
tp again
! rm tp.plugin tp4.plugin
