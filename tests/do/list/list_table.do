* a small dataset in the boxed table
input x y str12 name, clear
1 2 "Anna Lee"
3 4.5 Bob
. -7 "a long name"
.z 10 "{brace}"
end
list
list x name
list if x < 5
list in 2/3
list y if y > 100
list, noobs
list, clean
list, divider
list, separator(1)
list, separator(0)
list, abbreviate(1) compress
list, nocompress
list, fast
flist
list, nodotz
list, string(3)
list, sum mean N
list x y, mean(y) labvar(x)
list, header(2)
list, noheader
list, notrim
