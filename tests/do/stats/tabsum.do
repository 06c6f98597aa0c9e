* summary tables of tabulate, summarize() and oneway, with comparisons
clear
input double y g str3 s h w
1 1 "a" 1 1
2 1 "a" 2 2
4 1 "b" 1 1
3 2 "b" 2 3
5 2 "a" 1 1
8 2 "b" 2 2
6 3 "a" 1 1
9 3 "a" 2 1
7 3 "b" 1 2
. 3 "b" 2 1
2 . "a" 1 1
end
label define gl 1 "one" 2 "two" 3 "three"
label values g gl
oneway y g, tabulate bonferroni scheffe sidak
display r(N) " " r(df_m) " " r(df_r) " " %9.6f r(F) " " %9.6f r(chi2bart)
oneway y g, noanova
tabulate g, summarize(y)
tabulate g, summarize(y) means obs
tabulate g, summarize(y) nofreq
tabulate g, summarize(y) notabulate anova
tabulate s, summarize(y) missing
tabulate g h, summarize(y)
tabulate g h, summarize(y) means freq
tabulate g [fweight=w], summarize(y)
tabulate g [aweight=w], summarize(y)
tabulate g [aweight=w], summarize(y) noobs
tabulate g h, summarize(y) anova
tabulate g, summarize(nosuchvar)
tabulate g if y > 100, summarize(y)
oneway y
