* Switches and word choices.
set varabbrev off
display c(varabbrev)
set varabbrev on
set varabbrev maybe
set varabbrev
set varabbrev On
set varabbrev on, foo
set varabbrev on, permanently foo
set rmsg on, nopermanently
set rmsg off
set beep on
set beep on, permanently
set debug on
set debug off junk
set graphics off
set graphics on, permanently
set dp com
set dp co
set dp period
set emptycells keep
set emptycells none
set importcase lower
set importcase mixed
set logtype t
set logtype tagl
set logtype html
set tolvafavor speed
set tolvafavor fast
set odbcmgr odbc
set odbcdriver ansi
set searchdefault web
set rng mt64
set rng kiss
set rng default, permanently
set printcolor auto
set printcolor gray
set output e
set output x
set output proc
set type double
set type int
set type
set type float
set showomitted all
set showbaselevels all
set showbaselevels
set showemptycells on
set fvwrap 0
set fvwrap -3
set fvwrap x
set fvwrapon color width
set fvwrapon color
set fvwrapon word
set fvlabel off
set fvlabel
set fvlabel on
set usecharalignment
set usecharalignment maybe
set usecharalignment on
set tracecode off
set tracetime on extra
set profiling on
set profiling off
set excelxlsxlargefile on
set di_g on
