*! kelvo-bt -q
* Typed at the keyboard: c_local has no caller.
c_local y text
local y text
macro list _y
