* assert under by: counts run over all groups; one report after the last.
input x g
1 1
2 1
-3 1
4 2
-5 2
6 3
end
sort g
by g: assert 1 == 2
by g: assert x > 0
by g: assert x > -10
by g: assert x > 0, rc0
by g: assert _N == 3
by g: assert x > 0 if 0, null
