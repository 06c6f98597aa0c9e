* parse: positional split and the clause engine.
local 4 old
parse "a,b", parse(",")
display `"1=[`1'] 2=[`2'] 3=[`3'] 4=[`4']"'
parse `"x "" y"', parse(" ")
display `"1=[`1'] 2=[`2'] 3=[`3']"'
parse "a", zap
parse "a
program define mk
  syntax newvarlist(generate)
end
mk x y
program define sx
  local varlist "opt ex none"
  local options "Detail Level(integer 5)"
  parse `"`0'"'
  display `"varlist=[`varlist'] detail=[`detail'] level=[`level']"'
end
sx
sx x, detail level(9)
program define bothwe
  local exp "opt"
  local weight "aw fw"
  parse "`0'"
end
bothwe
program define req1
  local varlist "req ex max(1)"
  local in "opt"
  local if "req"
  parse
  display `"varlist=[`varlist'] in=[`in'] if=[`if']"'
end
req1 x y
req1 x
req1 x if 1
program define all
  local varlist "opt ex"
  local _sortindex "y"
  parse
  display `"varlist=[`varlist']"'
end
all
all x y
program define strs
  local varlist "opt ex string"
  parse
end
strs x
program define bad
  local varlist "bogus"
  parse
end
bad
