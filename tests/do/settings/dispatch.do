* set finds its options by name and minimum abbreviation, and answers
* note-only and unknown names.
set foo
set ,
set t 5
set tolval on
set matsize 400
set memory 10m
set maxobs 1000
set cmdtitle x
set charset mac
set eolchar unix
set pollrate 5
set pollr 5
set scrollbufsize 20000
set reventries 0
set maxdb 600
set fastscroll off
set ubuntu_13_10 on
set dlgcert on
set flag list
set tol 0 1e-10
set l 90
display c(level) " $S_level"
set lev 90, permanently
set level 95
display c(level) " $S_level"
set li 100
display c(linesize)
set te 50
set tolva 300
set tolvac 300
set tolvalnum on
set ty double
display c(type)
set ty float
set maxvar 200
set maxvar x
set max_memory 2g
set min_memory 0
set max_memory .
set segmentsize 2m
set niceness 7
