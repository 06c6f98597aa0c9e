* matrix vecaccum: y'X over the sample with the constant last; weights;
* factor-variable columns after y, the base level giving 0.
clear
input y x g w
2 1 1 1
5 2 2 2
4 3 1 1
. 4 3 1
9 5 3 3
7 6 2 2
end
matrix vecaccum a = y x
matrix list a
di r(N) " " r(sum_w)
matrix vecaccum a = y x [fw=w], nocons
matrix list a
di r(N) " " r(sum_w)
matrix vecaccum a = y x [aw=w]
matrix list a
di r(N) " " r(sum_w)
matrix vecaccum a = y i.g c.x#i.g
matrix list a
matrix vecaccum a = y ibn.g, nocons
matrix list a
matrix vecaccum a = y, nocons
matrix vecaccum a = i.g x
matrix vecaccum a = y x if y > 100
matrix vecaccum a = y x [fw=x/2]
