* Date and time functions: their edges, missing values and period dates
* before 1960.
display mdy(1,1,1960), mdy(1,1,100), mdy(12,31,9999), mdy(2,29,2000), mdy(2,29,1900), mdy(4,31,2000), mdy(1,1,99)
display mdy(1.9,1.9,1960.9), dofy(2000)==mdy(1,1,2000), mdy(.,1,1960), mdy(1,1,.a)
display dow(0), dow(-1), dow(2936550), dow(2936551), dow(.), day(.), month(.a), year(-679351)
display day(mdy(2,29,2000)), month(mdy(2,29,2000)), year(mdy(2,29,2000)), yofd(0), doy(mdy(12,31,2000)), doy(mdy(12,31,1900))
display wofd(mdy(12,31,1960)), wofd(mdy(12,23,1960)), wofd(mdy(1,1,1961)), wofd(-679351), wofd(2936550)
display week(mdy(12,23,2001)), week(mdy(12,24,2001)), week(mdy(12,31,2000)), week(mdy(1,7,2001)), week(mdy(1,8,2001))
display dofw(52), dofw(-1)==mdy(12,24,1959), dofm(-1)==mdy(12,1,1959), dofq(-5)==mdy(10,1,1958), dofh(1)==mdy(7,1,1960), dofh(-1)==mdy(7,1,1959)
display qofd(mdy(9,30,1958)), hofd(mdy(6,30,1959)), mofd(mdy(12,31,1959)), quarter(mdy(10,1,1958)), halfyear(mdy(6,30,1600))
display yw(1960,52), yw(1960,53), yw(999,1), ym(1960.5,1), yq(1959,4), yh(1959,1), yh(1959,3)
display dhms(0,23,59,59.9999), dhms(0,24,0,0), dhms(0,0,0,60), hms(12,0,0), hms(1,2,3)==dhms(0,1,2,3), mdyhms(1,1,1960,0,0,0)
display ss(1500), hh(-1), mm(-1), dofc(-1), cofd(1), cofd(2936550), dofd(.b)
display hours(.a), msofseconds(.), hours(5400000), minutes(90000), seconds(1500), msofhours(1.5), msofminutes(2), msofseconds(.25)

* Texts under masks.
display date("20jan1960","DMY"), date("Jan 20, 1960","MDY"), date("1960-01-20","YMD"), daily("20 Jan 1960","DMY")
display date("1/20/60","MDY",2000), date("1/20/60","MDY"), date("1/20/60","MD19Y"), date("1/20/60","MD19Y",2000)
display date("20jan1960","dmy"), date("-20jan1960","DMY"), date("20 ja 1960","DMY"), date("20jan1960","DMYD")
display monthly("1960m3","YM"), monthly("1960 mar","ym"), monthly("3/1960","MY"), monthly("1960m3","mm")
display quarterly("1960q5","YQ"), weekly("1961w1","YW"), yearly("60","Y",1999), yearly("1960","19Y"), halfyearly("1960h2","YH")
display clock("20jan1960 08:15:30.25","DMYhms") - 19*86400000, clock("8:15pm","hm"), clock("12:05 am","hm"), clock("12:05 pm","hm")
display clock("1960-01-20T08:15","YMD?hm") - 19*86400000, clock("Monday 20jan1960","#DMY"), clock("20jan1960 extra","DMY#"), clock("20jan1960 extra","DMY")
display clock("20jan1960 10:60","DMYhm"), clock("31jun1960","DMY"), clock("","DMY"), clock("20jan1960","")
version 9: display date("20jan1960","dmy"), date("20jan1960","DMY",1999), date("-20jan1960","DMY"), date("20jan1960.","DMY"), date("20 ja 1960","DMY")
version 5: display date("1/20/60","MDY")

* A text per observation, with one that does not read.
clear
input str20 s
"02jan2000"
"29feb2001"
"31dec9999"
end
generate d = date(s, "DMY")
format d %tdDD/NN/CCYY
list

* Literals read when the expression is compiled.
display td(20jan1960), tc(12:30), tc(20jan1960 08:15:30) - 19*86400000, tc(:30), tm(1960m3), tq(1960q4), tw(1961w1), th(1959h2)
display d(20jan1960), m(1960m3), y(1999), td(29feb2000)
display td(32jan2000)
display tc(1jan2000)
display tm(1960m13)
