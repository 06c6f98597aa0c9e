* append: new variables, widened types, force, keep(), labels and notes.
clear
input id str3 s byte b
1 "abc" 1
2 "de" 2
end
label variable s "master s"
label define bl 1 "one"
label values b bl
notes: master note
save app_master, replace
clear
input id str8 s long b float f
3 "longtext" 100000 1.5
end
label variable f "using f"
label define bl 1 "uno" 2 "dos"
label values b bl
notes: using note
notes: master note
save app_using, replace
* s widens to str8, b to long; f is new and empty in the master's rows.
use app_master, clear
append using app_using
list, noobs
describe
label list
notes
* A using file with no observations adds its variables only.
clear
input z
end
save empty_using, replace
use app_master, clear
append using empty_using
describe, short
* keep() takes only the named variables; one the using data lack fails.
use app_master, clear
append using app_using, keep(f)
list, noobs
capture noisily append using app_using, keep(nosuch)
display _rc
* Into an empty dataset the using data come whole; under version 10 that
* fails.
clear
append using app_using
list, noobs
clear
capture noisily version 10: _append using app_using
display _rc
* A numeric master variable meets a string using one: refused, master kept;
* with force the using values are missing.
clear
input str3 id
"x"
end
save strid, replace
use app_master, clear
capture noisily append using strid
display _rc
describe, short
append using strid, force
list id, noobs
* nolabel and nonotes leave the using labels and notes out.
use app_master, clear
label drop _all
append using app_using, nolabel nonotes
label list
notes
* A missing file.
capture noisily append using nosuchfile
display _rc
