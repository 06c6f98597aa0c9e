* _gllamm_fl and _gllamm_nom: links chosen by lv(), families by fv(),
* composite links, the floor of the binomial likelihood, and failures.
_gllamm_nom
clear
input y xb zu n g k c
0 0 0 1 1 1 1
1 0 0 2 2 2 1
2 2 -2 3 1 1 2
1 100 0 3 2 2 2
end
gen double L = .
gen double mu = .
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(poiss) link(logit)
list y mu L
* binomial at mu = 1 with failures: -100
_gllamm_fl L mu, y(y) xb(xb) zu(zu) denom(n) family(binom) link(logit)
list y n mu L
* lv() picks the link of each observation from oth(); fv() the family
matrix O = (1, 2)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) denom(n) lv(g) oth(O) fv(k) family(poiss, binom) link(log ident)
list y g k mu L
* composite link: mu becomes the clusterwise sum of mu times HG_co1 where
* the indicator HG_ind is 1
gen one = 1
global HG_ind k
global HG_co1 one
_gllamm_fl L mu, y(y) xb(xb) zu(zu) comp(1) cluster(c) family(poiss) link(ident)
list c k mu L
* failures
_gllamm_fl L mu, xb(xb) zu(zu) family(poiss) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(poiss) link(sprobit)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(binom) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(gamma) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(poiss) link(odd)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) family(odd) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) lv(g) family(poiss) link(log)
_gllamm_fl L mu, y(y) xb(xb) zu(zu) lv(g) oth(O) family(poiss) link(log log log)
_gllamm_fl L, y(y) xb(xb) zu(zu) family(poiss) link(log)
global HG_ind
_gllamm_fl L mu, y(y) xb(xb) zu(zu) comp(1) family(poiss) link(ident)
