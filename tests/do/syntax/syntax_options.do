* syntax: option specifications and the locals they leave.
program define lev
  syntax [, Detail Level(integer 5)]
  display `"detail=[`detail'] level=[`level']"'
end
lev
lev, de lev(3)
lev, level(3.5)
lev, nodetail level(-4)
lev, detail(1)
lev, foo

* Kinds of options and their defaults.
program define kinds
  syntax [, noLabel Title(string) Asis(string asis) TOLerance(real 0.5) TItle2(passthru) Nums(numlist max=3 >0 integer) Gen(name) Names(namelist min=2 max=3) *]
  display `"label=[`label'] title=[`title'] asis=[`asis'] tol=[`tolerance'] title2=[`title2'] nums=[`nums'] gen=[`gen'] names=[`names'] options=[`options']"'
end
kinds
kinds, nolabel title("a b") asis("a b") tol(1e3) ti(x y) nums(1/3) gen(g) names(a b)
kinds, l
kinds, no
kinds, xlab(1 2) ylab zlab(")")
kinds, tol(x)
kinds, nums(1/4)
kinds, nums(0 1)
kinds, nums(1.5)
kinds, names(a)
kinds, names(a b c d)
kinds, gen(a b)
kinds, gen(1a)

* Required options.
program define req
  syntax , Req(integer) [Detail]
  display `"req=[`req'] detail=[`detail']"'
end
req
req, req(4)
req, req(-2147483647)
req, req()
req, req(x)
program define req2
  syntax , Real(real) Text(string) Pass(passthru) [Detail] Switch
  display `"real=[`real'] text=[`text'] pass=[`pass'] switch=[`switch']"'
end
req2, real(2.5) text(t) pass(p q) switch
req2, real(2.5) text(t) pass(p q)
req2, real(x) text(t) pass(p q) switch
req2, real() text(t) pass(p q) switch
req2, real(1) text() pass(p q) switch
req2, real(1) text(t) pass() switch

* Bad specifications.
program define badspec
  syntax [, $spec]
  display "specification accepted"
end
global spec Level(integer)
badspec
global spec Real(real)
badspec
global spec Opt(bogus)
badspec
global spec Nums(numlist ascending descending)
badspec
global spec Vars(varlist bogus)
badspec
global spec Vars(varlist min=0)
badspec
global spec Names(namelist min=3 max=2)
badspec
global spec Vars(varlist numeric ts fv) Nums(numlist >=0 <10 sort) Names(name local)
badspec

* At most 70 option descriptors.
local many
forvalues i = 1/70 {
  local many `many' O`i'
}
global spec `many'
badspec
global spec `many' O71
badspec
