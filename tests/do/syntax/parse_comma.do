* _parse comma, expand and canonicalize.
local 0 x y, opt(1,2) z
_parse comma a b : 0
display `"a=[`a'] b=[`b']"'
local 0 f(1,2)
_parse comma a b : 0
display `"a=[`a'] b=[`b']"'
local 0 "{a,b}, c"
_parse comma a b : 0, bindcurly
display `"a=[`a'] b=[`b']"'
_parse comma a b : 0
display `"a=[`a'] b=[`b']"'
_parse comma a b : nothere
display `"a=[`a'] b=[`b']"'
_parse comma a b 0
_parse comma a : 0
_parse comma a b : 0 extra
_parse comma a b : 0, zap
_parse comma a.b b : 0
_parse bogus a

local 0 (reg y x, robust) (probit z w) if a>1, level(90)
_parse expand c g : 0
display `"n=[`c_n'] 1=[`c_1'] 2=[`c_2'] if=[`g_if'] in=[`g_in'] op=[`g_op']"'
_parse canonicalize out : c g
display `"out=[`out']"'
local 0 (reg y x, level(90) robust) (probit z w, nolog)
_parse expand c g : 0, common(Level() LOg)
display `"n=[`c_n'] 1=[`c_1'] 2=[`c_2'] op=[`g_op']"'
local 0 a || b || c
_parse expand c g : 0
display `"n=[`c_n'] 1=[`c_1'] 2=[`c_2'] 3=[`c_3']"'
local 0 a |||| b
_parse expand c g : 0
display `"n=[`c_n'] 1=[`c_1'] 2=[`c_2']"'
local 0
_parse expand c g : 0
display `"n=[`c_n'] op=[`g_op']"'
local 0 (a) if x if y
_parse expand c g : 0
display `"n=[`c_n']"'
local 0 (a) in 1/2 in 3
_parse expand c g : 0
local 0 (a [b)
_parse expand c g : 0
local 0 (a) if
_parse expand c g : 0
local 0 (a) [aw=w] , x
_parse expand c g : 0, gweight
display `"n=[`c_n'] wt=[`g_wt'] op=[`g_op']"'
_parse canon out : c g, gw
display `"out=[`out']"'
local 0 (a) [aw=w] [fw=v]
_parse expand c g : 0, gw
_parse expand c g : 0, common(no)

local c_n 1
local c_1 reg y x
_parse canon out : c g, drop
display `"out=[`out'] c_n=[`c_n'] c_1=[`c_1']"'
_parse canon out : c g
local c_n x
_parse canon out : c g

* A canonical text longer than a line is refused.
local r
forvalues i = 1/300 {
  local r `r' abcdefghi
}
local c_n 20
forvalues i = 1/20 {
  local c_`i' `r'
}
_parse canon out : c g
display `"[`out']"'
