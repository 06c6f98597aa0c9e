clear
set obs 10
gen x = _n
replace x = . in 3
replace x = .b in 5
gen w = 1
replace w = 0 in 2
replace w = 2.5 in 4
replace w = .a in 6
gen str5 s = "a"
replace s = "" in 7
mark m1
list m1 in 1/3
mark m2 if x > 4 in 1/9
list x m2
mark m3 [aw=w]
list w m3
mark m4 [aw=w], zeroweight
list w m4
capture noisily mark m5 [fw=w]
display _rc
capture confirm variable m5
display _rc
replace w = -1 in 4
capture noisily mark m6 [aw=w]
display _rc
mark m7 [iw=w]
list w m7 in 1/6
gen w2 = 2
mark m8 [w=w2]
count if m8
markout m1 x
list x m1
mark m9
markout m9 x, sysmissok
list x m9
mark m10
markout m10 s
count if m10
mark m11
markout m11 s, strok
list s m11 if !m11
gen int k = 1
capture noisily markout k x
display _rc
mark m12
markout m12
count if m12
markin if x==4 | x==9
display "`in'"
markin if sum(1) > 3 in 2/10
display "`in'"
markin if x > 5 in 2/10
display "`in'"
markin if x < 0, name(r)
display "`r'"
count if x < 0 `r'
capture noisily markin, name(abcdefghijabcdefghijabcdefghijab)
display _rc
program define tmark
    syntax [varlist] [if] [in] [aw fw]
    marksample touse
    count if `touse'
    marksample t2, novarlist
    count if `t2'
    marksample t3, strok zeroweight
    count if `t3'
end
tmark x if w < 10 [aw=w]
replace w = 3 in 4
tmark x if w < 10 [aw=w]
tmark x s in 1/8
tmark
program define bym, byable(recall)
    markin if x < 8
    display "`in'"
    mark mm
    count if mm
    drop mm
    mark mm, noby
    count if mm
    drop mm
end
gen g = _n > 5
sort g
by g: bym
* Factor-variable terms mark out through their variables
clear
set obs 6
gen x = mod(_n,3)
replace x = . in 2
gen y = _n
replace y = . in 5
mark m
markout m i.x c.y#i.x
list
capture noisily mark 1bad
display _rc
