*! kelvo-bt -q -b 'display "$from_profile"'
* Start-up runs profile.do from the working directory (through run, so its
* output is not shown) before the first command, which survives it.
global from_profile "set by profile.do"
