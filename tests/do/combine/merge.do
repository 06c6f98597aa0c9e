* merge: each kind of match with its _merge codes and counts.
clear
input id str3 s u
1 "a" 10
2 "b" 20
2 "bb" 21
4 "d" 40
end
save usedup, replace
drop if id == 2 & s == "bb"
save useone, replace
clear
input id x
1 100
2 200
3 300
end
save masone, replace
* 1:1: a master-only and a using-only observation.
merge 1:1 id using useone
list, noobs
* 1:m: the master observation of key 2 gets a copy for the second using one.
use masone, clear
merge 1:m id using usedup
sort id s
list, noobs
* m:1: three master observations share one using observation.
clear
input id x
2 1
2 2
2 3
5 4
end
merge m:1 id using useone, generate(how)
list, noobs
* m:m: two master and three using observations with one key pair off in
* order; the longer side finishes against the other's last observation.
clear
input k a
7 1
7 2
end
save mm_master, replace
clear
input k b
7 10
7 20
7 30
end
save mm_using, replace
use mm_master, clear
merge m:m k using mm_using
list, noobs
* By observation number: extra using observations get code 2.
use mm_master, clear
merge 1:1 _n using usedup, keepusing(s)
list, noobs
* update and replace: . takes 7 (4), 5 against 7 stays (5), 5 against . (3),
* "" takes "abc" (4); with replace the conflict takes the using value.
clear
input id v str3 t
1 . ""
2 5 "x"
3 5 "y"
end
save upd_master, replace
clear
input id v str3 t
1 7 "abc"
2 7 "x"
3 . "y"
end
save upd_using, replace
use upd_master, clear
merge 1:1 id using upd_using, update
list, noobs
use upd_master, clear
merge 1:1 id using upd_using, update replace noreport
list, noobs
* Without keeping using-only observations they are still counted.
use useone, clear
sort id
save useone_sorted, replace
use masone, clear
sort id
_merge id using useone_sorted, nokeep tabulate(counts)
display "`counts'"
list, noobs
* nogenerate drops the _merge variable; the result is not sorted.
use masone, clear
merge 1:1 id using useone, nogenerate noreport
describe, short
