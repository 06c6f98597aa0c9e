* Frequencies and values saved as matrices, in the table's display order.
clear
input a b str3 s w
3 20 "y" 1
1 10 "x" 2
1 20 "y" 1
2 10 "x" 1
3 20 "x" 1
3 10 "y" 3
.  10 "x" 1
end
label define al 1 "one" 3 "three"
label values a al
* One-way: labels do not change the values saved; sort reorders both.
tab a, matcell(F) matrow(V) sort
matrix list F
matrix list V
* aweights: the saved frequencies are the scaled ones shown.
tab a [aw=w], matcell(F) missing nofreq
matrix list F
* Two-way, display order by rowsort; matcol is a row vector.
tab a b, matcell(F) matrow(R) matcol(C) rowsort
matrix list F
matrix list R
matrix list C
* A matrix alone still gets filled when nothing is printed.
capture matrix drop G
tab a b, nofreq matcell(G)
matrix list G
return list
* A string variable has no values to save.
capture noisily tab s, matrow(V)
capture noisily tab a s, matcol(V)
capture noisily tab s a, matrow(V)
tab s a, matcell(F) matcol(C) nofreq
matrix list F
matrix list C
* Bad names.
capture noisily tab a, matcell(1x)
capture noisily tab a b, matrow(a b)
