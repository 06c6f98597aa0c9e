clear
input g x e t w
1 1 0.5 1 1
1 2 -1 2 2
1 4 2 3 1
2 3 1 1 3
2 5 -0.5 2 1
3 2 1.5 1 2
end
sort g
matrix opaccum A = x, group(g) opvar(e)
matrix list A
display r(N)
capture noisily matrix opaccum A = x, group(g)
display _rc
sort x
capture noisily matrix opaccum A = x, group(g) opvar(e)
display _rc
sort g
matrix W = (2, 0.5, 0 \ 0.5, 1, 0.25 \ 0, 0.25, 3)
matrix glsaccum G = x, group(g) glsmat(W) row(t)
matrix list G
display r(N)
matrix glsaccum G = x [fw=w], group(g) glsmat(W) row(t)
matrix list G
display r(N) " " r(sum_w)
matrix N = (1, 2 \ 3, 4)
capture noisily matrix glsaccum G = x, group(g) glsmat(N) row(t)
display _rc
matrix vecaccum a = e x
matrix list a
display r(N) " " r(sum_w)
matrix vecaccum a = e x [aw=w]
matrix list a
display r(N) " " r(sum_w)
matrix vecaccum a = e x, noconstant
matrix list a
matrix vecaccum a = e x if g > 5
display r(N)
matrix vecaccum a = e x if g > 5, anysumok
matrix list a
display r(N)
capture noisily matrix vecaccum a = e, noconstant
display _rc
