* Business calendars: loading with _bcalendar, bofd() and dofb(), and the
* %tb display format. The calendar files sit beside this do-file.
display bofd("simple", mdy(1,3,2000)), bofd("simple", mdy(1,4,2000)), bofd("simple", mdy(1,7,2000)), bofd("simple", mdy(1,10,2000)), bofd("simple", mdy(1,8,2000))
display bofd("%tbsimple", mdy(1,10,2000)), bofd("%tbsimple:CCYY", mdy(1,10,2000)), bofd("simple", 15000.9) == bofd("simple", 15000), bofd("simple", -0.5)
display bofd("simple", mdy(12,25,2000)), bofd("simple", mdy(12,26,2000)), bofd("simple", mdy(5,29,2000)), bofd("simple", mdy(12,24,2004))
display %td dofb(0, "simple"), %td dofb(5, "simple"), %td dofb(-1, "simple"), dofb(bofd("simple", mdy(12,31,2010)) + 1, "simple")
display bofd("simple", 2936549), bofd("simple", -679350), bofd("nosuch", 0), bofd("toolongname", 15000), bofd("simple", .)
display %tbsimple 4, %tbsimple:Dayname_DD.NN.CCYY 5, %tbsimple 99999
_bcalendar load simple
display "`r(name)'|`r(purpose)'|" r(min_date_td) "|" r(max_date_td) "|" r(ctr_date_td) "|" r(min_date_tb) "|" r(max_date_tb) "|" r(n_omitted_dow) "|" r(n_omitted_oth)
_bcalendar load %tbsimple:CCYY
display r(name)
* A calendar whose file has an error gives missing values, quietly.
display bofd("broken", 15000), bofd("typo", 15000)
_bcalendar load broken
display "`r(name)'"
_bcalendar load typo
_bcalendar load nosuch
_bcalendar load
_bcalendar load simple b
_bcalendar load toolongname11
_bcalendar load 1x
_bcalendar loa simple
_bcalendar load simple 1

* A file that cannot be loaded is reported once, not for every observation.
clear
set obs 3
generate d = mdy(1,3,2000) + _n
generate b = bofd("nocentre", d)
list

* A variable shown in business dates.
clear
input b
0
1
4
5
.
end
format b %tbsimple:DD/NN/CCYY
list
format b %tbnosuch
format b %tbnull
format b %-tbsimple
