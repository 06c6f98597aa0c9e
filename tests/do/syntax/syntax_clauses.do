* syntax: elements and clauses of templates, and refused templates.
program define mk
  syntax newvarlist(generate)
  display `"varlist=[`varlist'] typlist=[`typlist']"'
end
mk x y z
program define nogen
  syntax newvarlist(max=2)
  display `"varlist=[`varlist'] typlist=[`typlist']"'
end
nogen a b
nogen a b c
program define vl
  syntax varlist(min=2 numeric) [if] [in] [using/] [, Vars(varlist max=2)]
  display `"varlist=[`varlist'] if=[`if'] in=[`in'] using=[`using'] vars=[`vars']"'
end
vl x y
vl x-z using "my file.txt", vars(y z)
vl x
vl x y, vars(x y z)
vl x y, vars(q)
vl q
vl _all in 1
vl x y if 1 == 1
program define onevar
  syntax [varname(default=none)] [using] [aw fw /]
  display `"varlist=[`varlist'] using=[`using'] weight=[`weight'] exp=[`exp']"'
end
onevar
onevar x using a.txt
onevar x y
onevar x [aw = 2]
onevar x [pw = 2]
onevar x [w = 2]

* name, namelist and anything elements.
program define nm
  syntax name [, Opt]
  display `"namelist=[`namelist'] opt=[`opt']"'
end
nm abc, opt
nm x y
nm
nm 1x
program define any
  syntax anything(equalok)
  display `"anything=[`anything']"'
end
any a = b
any (a [b]) c
program define any2
  syntax [anything(name=stuff id="list of things")] [=exp]
  display `"stuff=[`stuff'] exp=[`exp']"'
end
any2 a = 2 + 3
any2 a (b
any2 a b)
any2 a (b]
any2 a [b)
any2 "a
any2

* Template faults: all "invalid syntax", 197.
program define tpl
  syntax $t
  display "template accepted"
end
global t varlist(str#)
tpl
global t [if] varlist
tpl
global t aw
tpl
global t [=exp] [aw]
tpl
global t if if
tpl
global t , Detail ]
tpl
global t [, Detail [Level(integer 5)]]
tpl
global t anything(id="x" bogus)
tpl
global t [, Opt(string)
tpl
global t [aw fw aw]
tpl
global t [varlist(max=1)] [in] [if] [using] [aw fw / ] , Detail [Level(integer 5)] Title(string)
tpl x, detail title(x)
tpl x in 1, detail title(x)
* Element words beyond the element's buffer, options beyond 5,400 characters.
global t [varlist(min=1000000 max=1000000 min=1000000 max=1000000 min=1000000 max=1000000)]
tpl
global t [varlist(min=1000000 max=1000000 min=1000000 max=1000000 min=1000000)]
tpl
local long
forvalues i = 1/700 {
  local long `long' Opt`i'
}
global t [, `long']
tpl
* Weights with =exp pass the template and are refused when parsing.
global t [aw] [=exp]
tpl
* An empty template takes no arguments.
global t
tpl
tpl x
