* tabulate layouts: value labels, missing rows, wide tables, items and errors
clear
input byte g str12 fruit double x w
1 "apple" 1 1
2 "banana" 2 2
2 "apple" 2 1
3 "cherry" 1 3
. "apple" 2 1
3 "" .a 1
1 "durian" . 2
end
label define gl 1 "low" 2 "middle" 3 "a very long label for high"
label values g gl
tabulate g
tabulate g, missing nolabel
tabulate fruit, missing
tabulate x, missing
tabulate g [aweight=w]
tabulate g [fweight=w], sort
tabulate g [w=w], plot
tabulate g fruit, row nokey
tabulate g fruit, column key
tabulate g fruit, nofreq
tabulate g fruit, nofreq chi2
set linesize 40
tabulate x g, missing cell
set linesize 80
tabulate x g, missing wrap expected cchi2 clrchi2
* signed V of a 2 x 2 table, perfect association
clear
input a b n
0 0 5
0 1 0
1 0 0
1 1 4
end
tabulate a b [fweight=n], V gamma exact
clear
input a b n
0 0 1
0 1 4
1 0 3
1 1 1
end
tabulate a b [fweight=n], V lrchi2
* no usable observation, too many values and options that do not apply
tabulate a if a > 5
display r(N) " " r(r)
tabulate a b if a > 5
display r(N) " " r(r) " " r(c)
tabulate a b [aweight=n], chi2
tabulate a b [aweight=n], all
tabulate a b [iweight=n], gamma
tabulate a b, exact(2000)
tabulate a
tabulate a b n n
clear
set obs 501
generate i = _n
tabulate i
display r(N)
quietly drop in 501
tabulate i, nofreq
display r(N) " " r(r)
generate j = mod(_n, 21)
tabulate i j
oneway i
