* Date display formats: layouts, widths, justification and values that
* cannot be shown as dates.
display "[" %td 19 "]"
display "[" %tdDD/NN/CCYY 19 "]" "[" %tdMonth_dd,_CCYY 19 "]" "[" %tdDayname 19 "]"
display "[" %tdDAYNAME 0 "]" "[" %-tdDAYNAME 0 "]" "[" %~tdDay 0 "]"
display "[" %tcHH.MM.SS.ss 29730250 "]" "[" %tchh:MM_am 29730250 "]" "[" %tcHh.MM_A.M. 0 "]"
display "[" %tc012 0 "]" "[" %tdJJJ 59 "]" "[" %tdjjj 59 "]" "[" %tdWW mdy(12,31,2000) "]"
display "[" %tq 3 "]" "[" %tm -1 "]" "[" %tw 52 "]" "[" %th 2 "]" "[" %ty 1960 "]" "[" %tq -5 "]"
display "[" %td . "]" "[" %td .a "]" "[" %td 1e10 "]" "[" %tm 1e12 "]"
display "[" %td_d 19 "]" "[" %tdDa 19 "]" "[" %tdYY-N-d 19 "]"
display "[" %tg 12.5 "]"
clear
set obs 1
generate t = 0
format t %tc05
describe
format t %tc099
format t %tgCCYY
format t %tdX
format t %tc0123
