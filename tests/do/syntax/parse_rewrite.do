* _parse combine, combop, factor, factordot and expandarg.
local 0 scatter y x, p1(red) p2(blue) p1(thick)
_parse combine out : 0
display `"[`out']"'
_parse combine out : 0 x
local 0 , lc(red) lcolor(blue)
_parse combop out : 0, option(LColor)
display `"[`out']"'
_parse combop out : 0, option(LColor) rightmost
display `"[`out']"'
local 0 a lc(x), lc(red) lcolor(blue)
_parse combop out : 0, option(LColor)
display `"[`out']"'
_parse combop out : 0, option(LColor) opsin
display `"[`out']"'
_parse combop out : 0, option(lColor)
_parse combop out : 0
local 0 , lcolor(red blue ..)
_parse factor out : 0, option(LColor) n(3)
display `"[`out']"'
_parse factordot out2 : out, n(3)
display `"[`out2']"'
local 0 , lcolor(red . green)
_parse factor out : 0, option(LColor) to(lc(X))
display `"[`out']"'
_parse factor out : 0, option(LColor) to(lc(Y))
local 0 , p25(x)
_parse factor out : 0, option(LColor) n(20)
local 0 , lcolor(red .. blue)
_parse factor out : 0, option(LColor)
local 0 , lcolor(red = "a b") p1(lc(green) x)
_parse factor out : 0, option(LColor)
display `"[`out']"'
_parse factor out : 0, option(LColor) rmquotes
display `"[`out']"'
local 0 , pstar(2 x)
_parse factordot out : 0
display `"[`out']"'
local 0 , pstar(x y)
_parse factordot out : 0
local 0 a = b ..
_parse expandarg out : 0, option(lcolor) n(4)
display `"[`out']"'
local 0 ..
_parse expandarg out : 0, option(lcolor) n(3)
display `"[`out']"'
_parse expandarg out : 0, option(lcolor)
_parse expandarg out : 0, option(lcolor) n(0)
local 0 a .. b
_parse expandarg out : 0, option(lcolor) n(3)
local 0 , lc(red
_parse combop out : 0, option(LColor)

* Results longer than a line are refused, not cut.
local r
forvalues i = 1/300 {
  local r `r' abcdefghi
}
local 0 , pstar(1 `r')
_parse factordot out : 0, n(20)
display `"[`out']"'
local w
forvalues i = 1/300 {
  local w `w'abcdefghij
}
local 0 `w' ..
_parse expandarg out : 0, option(x) n(20)
