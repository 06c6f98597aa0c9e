* set NAME VALUE, permanently records the setting for the next start
* (tests/unit/system/set_prefs_test.cpp runs two starts); here the notes,
* and which options refuse or ignore permanently.
set varabbrev off, permanently
set varabbrev on, perm
set rmsg off, nopermanently
set adosize 500, permanently
set level 90, permanently
set level 90, permanently
set level 95, permanently
set clevel 80, permanently
set more 20, permanently
set more on, permanently
set type double, permanently
set type float, permanently
set dp comma, permanently
set dp period, permanently
set emptycells drop, permanently
set emptycells keep, permanently
set logtype text, permanently
set logtype tagl, permanently
set showbaselevels on, permanently
set showbaselevels, permanently
set cformat %9.2f, permanently
set cformat, permanently
set fvlabel off, permanently
set fvlabel on, permanently
set fvwrap 3, permanently
set fvwrapon width, permanently
set usecharalignment on, permanently
set printcolor asis, permanently
set timeout1 60, permanently
set locale_ui default
set locale_functions en, permanently
set niceness 5, permanently
set java_heapmax 256
set java_heapmax
set java_heapinit 0
set linesize 80, permanently
set httpproxyport 80, permanently
set rng mt64, permanently
set beep on, permanently
