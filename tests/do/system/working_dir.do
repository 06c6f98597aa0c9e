* cd and pwd: moving about, tilde expansion, a missing folder, syntax errors
! mkdir -p sub/deeper
local top "`c(pwd)'"
chdir sub/deeper
pwd
cd ..
cd .
display "`c(pwd)'"
cd "`top'"
cd nosuchfolder
capture noisily cd "no such folder"
display _rc
* no argument and a leading tilde both mean the home folder
quietly cd
assert "`c(pwd)'" == "`: environment HOME'"
cd "`top'"
quietly cd ~/.
assert "`c(pwd)'" == "`: environment HOME'"
cd "`top'"
capture noisily pwd extra
capture noisily cd a b
set obs 2
generate foo = 1
sort foo
capture noisily by foo: pwd
display _rc
capture noisily by foo: cd sub
display _rc
who
simulinit
