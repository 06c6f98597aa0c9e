* _byobs update groups
clear
set obs 5
gen a = mod(_n,2)
gen x = _n
gen y = 0
gen b = 1
sort a x b
_byobs {}
_byobs { update y = x*2 } if a==1
list, noobs
* later subcommands see earlier stores at the same and earlier observations
_byobs {
  * a comment
  update y = y[_n-1] + 1 if x > 2
  update x = 1/0, missval(-1)

  update b = .a
} in 2/4
list, noobs
local s : sortedby
di "[`s']"
_byobs { update y = x + b }
list y, noobs
_byobs { nosuch y = 1 }
_byobs update
_byobs { update zz = 1 }
_byobs { update y 1 }
_byobs { update y = 1, nosuch(1) }
_byobs { score y = bmat }
_byobs { update y = 1 } junk
gen str3 s = "a"
_byobs { update s = 1 }
* a block inside a false branch is consumed, not run
if 0 {
  _byobs {
    update y = 99
  }
}
list y, noobs
