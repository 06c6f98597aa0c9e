* Every variable a command brings into the dataset survives the commands
* after it, with its type, labels and place.
program define fresh
  clear
  set obs 3
  generate x = _n
  generate double y = -_n
  generate str3 s = "abc"
  label variable y "minus n"
  label define yl -1 "neg one"
  label values y yl
end
program define shape
  display "vars " c(k)
  describe
end
fresh
save three, replace
* restore after each way of losing variables.
foreach c in "drop y" "drop _all" "clear" "keep x" "use three, clear" "drop x-s" {
  fresh
  preserve
  `c'
  restore
  display "after `c': " c(k)
}
shape
* restore, preserve brings the copy back twice; a failed drop first.
fresh
preserve
capture drop nosuch
keep s
restore, preserve
display c(k)
drop y
restore, preserve
display c(k)
restore
shape
* restore, not keeps what is in memory, all of it.
fresh
preserve
drop y
generate z = 1
restore, not
shape
* The restore at a program's end, with commands after the drop.
program define p
  preserve
  keep x
  display "inside"
end
fresh
p
shape
* And when the program fails after the drop.
program define pfail
  preserve
  drop y s
  generate nosuch = nosuch
end
capture noisily pfail
display c(k)
* The restore at a do-file's end.
do fixtures/keepx.do
display c(k)
* use into a dataset with fewer variables.
clear
set obs 1
generate a = 1
use three, clear
display c(k)
drop _all
use three
shape
* Commands that make variables for the user.
clear
input v1 str5 name
1 "ab"
2 "cd"
end
display c(k)
encode name, generate(code)
decode code, generate(back)
expand 2, generate(dup)
generate w = 1
display c(k)
describe
* Readers of text data and snapshot restore: what they read survives.
foreach c in "insheet using fixtures/two.csv" "infix a 1 b 3 using fixtures/two.raw" "infile a b using fixtures/two.raw" "infile using fixtures/two.dct" "snapshot restore 1" "fdause fixtures/two.xpt" "xmluse fixtures/two.xml" {
  clear
  if "`c'" == "snapshot restore 1" {
    generate a = 1
    generate b = 2
    snapshot save
    clear
  }
  `c'
  generate w = 1
  display "after `c': " c(k) " vars, " _N " obs"
}
snapshot erase _all
* merge and append bring variables in, also from inside a program.
fresh
sort x
save threex, replace
program define combine
  `0'
end
foreach c in "merge 1:1 x using threex, noreport" "_merge x using threex" "append using threex" "_append using threex" "combine merge 1:1 x using threex, noreport" "combine append using threex" {
  clear
  set obs 3
  generate x = _n
  sort x
  `c'
  generate after = 1
  display "after `c': " c(k)
}
describe
