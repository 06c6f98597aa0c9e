* value labels and long strings
input x y, clear
1 1
2 5
end
label define yn 1 "yes" 2 "no"
label values x yn
list
list, nolabel
list, display
* a string wider than the line is cut to linesize - lead - 5 and left-aligned
generate str100 s = "abcdefghijklmnopqrstuvwxyz" * 4
list s
list s, string(10)
list s, clean
