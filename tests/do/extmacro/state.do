* results, settings, names of objects, and unknown functions
clear
set obs 2
gen x = 1
local a : r(scalars)
di "[`a']"
count
local a : r(scalars)
di "[`a']"
local a : r(macros)
di "[`a']"
local a : e(scalars)
di "[`a']"
local a : r(things)
local a : r scalars
global K_one 1
global K_two 2
local a : all globals "K_*"
di "[`a']"
local a : all scalars
di "[`a']"
local a : all globals K_*
local a : all widgets
local a : set linesize
di "[`a']"
local a : log
di "[`a']"
local a : tsnorm L2D
di "[`a']"
local a : tsnorm "FS12.y", varname
di "[`a']"
local a : tsnorm "l.x", varname
di "[`a']"
local a : tsnorm
di "[`a']"
local a : environment KELVO_SURELY_NOT_SET
di "[`a']"
local a : environment
local a : properties describe
di "[`a']"
program define noprops
  di "body"
end
local a : properties noprops
di "[`a']"
local a : properties nosuchprogram
local a : constraint dir
di "[`a']"
local a : constraint 1
di "[`a']"
local a : constraint x
local a : rownames b
local a : tempvar
di "[`a']"
local a : nosuchfunction x
di "[`: nosuchfunction x']"
