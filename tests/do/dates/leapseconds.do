* %tC date-times count the leap seconds of the system file leapseconds.maint.
display Cofc(0), cofC(0)
display Cofc(mdy(7,1,1972)*86400000) - mdy(7,1,1972)*86400000, Cofc(mdy(1,1,2017)*86400000) - mdy(1,1,2017)*86400000
display Cofc(mdy(7,1,1972)*86400000 - 1) - (mdy(7,1,1972)*86400000 - 1)
local leap = Cdhms(mdy(6,30,1972),23,59,60)
display `leap' == Cofc(mdy(7,1,1972)*86400000) - 1000, Cdhms(mdy(6,29,1972),23,59,60)
display cofC(`leap') == mdy(7,1,1972)*86400000, cofC(`leap' + 1000) == mdy(7,1,1972)*86400000
display ssC(`leap' + 250), hhC(`leap'), mmC(`leap'), dofC(`leap') == mdy(6,30,1972), dofC(`leap' + 1000) == mdy(7,1,1972)
display %tCHH.MM.SS `leap' - 1000, %tCHH.MM.SS `leap', %tCHH.MM.SS `leap' + 1000
display Clock("30jun1972 23:59:60", "DMYhms") == `leap', clock("30jun1972 23:59:60", "DMYhms"), Clock("20jan1960 23:59:60", "DMYhms")
display Cofd(mdy(1,1,2017)) - cofd(mdy(1,1,2017)), Chms(0,0,1), Cmdyhms(12,31,2016,23,59,60) == Cofc(mdy(1,1,2017)*86400000) - 1000
display tC(1jan2017 00:00) - tc(1jan2017 00:00)
