* di_g displays only while the setting is on.
di_g "not shown"
set di_g on
di_g "shown " 1+1
set di_g off
di_g "not shown"
