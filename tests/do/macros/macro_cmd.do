* The macro command: list, dir, drop with patterns, shift.
global S_mine mine
global S_other other
global Skeep keep
global plain text
local lone a local
local a_very_long_local_name value on the next line
macro list plain _lone _a_very_long_local_name S_mine
macro dir S_mine
macro list nosuchmacro
macro list _all extra
macro drop S_*
macro list S_mine S_other
macro list Skeep S_ADO
display "[$S_ADO]"
macro drop _lone _a_*
display "[`lone'] [`a_very_long_local_name']"
macro drop
macro drop 1bad*
macro drop pla*
display "[$plain]"
global x1 one
global x2 two
local y1 local one
macro drop x* _y*
display "[$x1] [$x2] [`y1']"
global keepS kept
macro drop _all
display "[$keepS] [$S_ADO]"
* shift
local 1 first
local 2 second
local 3 third
macro shift
display "[`1'] [`2'] [`3']"
macro shift 2
display "[`1'] [`2'] [`3']"
local 1 a
local 2 b
macro shift 0
display "[`1'] [`2']"
macro shift x
macro shift -1
macro shift 1 2
* other subcommands
macro bogus
macro d
