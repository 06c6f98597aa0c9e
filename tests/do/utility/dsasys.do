* _dsasys: reports and settings of the data-storage manager.
_dsasys query data
display r(S) " " r(lrec) " " r(_N_)
_dsasys q d
_dsasys Nmax 0
_dsasys Nmax 2147483622
_dsasys Nmax 1000
_dsasys query tune
display r(N_max)
_dsasys Nmax 2147483621
set obs 3
generate x = 1
_dsasys Nmax 1000
_dsasys S 0
_dsasys width 0
_dsasys S
_dsasys fsa
_dsasys history clear
_dsasys downsize
