* strL variables: taken over from the using data, copied with the master
* observation a 1:m merge repeats, updated, and met by a str# master.
clear
input id str5 s
1 "aa"
2 "bb"
2 "b2"
3 "cc"
end
generate strL t = s + "-long"
sort id
save ustrl, replace
clear
input id str3 s
1 ""
2 "m2"
4 "m4"
end
generate strL t = "master" + s
generate strL u = "u" + s
sort id
merge 1:m id using ustrl, update
sort id s
list
describe
clear
input id str3 t
9 "x"
end
append using ustrl
list
describe
* A using variable named _merge that the master lacks: the merge variable
* cannot be added (110) and the master keeps its variables.
clear
input id _merge
1 3
end
save has_merge, replace
clear
input id v
1 7
end
capture noisily _merge using has_merge
display _rc
describe, short
