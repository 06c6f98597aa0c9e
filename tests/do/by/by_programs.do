* By-able programs: recall (once per group, marker variable) and onecall.
input x g
1 1
2 1
-3 1
4 2
-5 2
6 3
end
sort g
program define rp, byable(recall)
  display "rp byvars=`byvars' rc0=`byrc0' groups=" `byindex'[_N]
  count if `byindex' == 2
end
program define op, byable(onecall)
  display "op byvars=`byvars' rc0=`byrc0' byindex=`byindex'"
end
program define np
  display "np"
end
program define quietp, byable(recall, noheader)
  display "quietp"
end
program define noobs, byable(recall)
  exit 2000
end
program define failp, byable(recall)
  global calls = $calls + 1
  if $calls == 2 exit 459
  display "failp call $calls"
end
by g: rp
by g, rc0: op
by g: op
by g: np
by g: quietp
by g: noobs
global calls 0
by g: failp
global calls 0
by g, rc0: failp
* Nothing of the loop is left behind.
describe, short
