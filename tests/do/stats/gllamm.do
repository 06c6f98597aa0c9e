* _gllamm_fl, _gllamm_ord and _gllamm_nom: links chosen by lv(), families
* by fv(), composite links, the floor of the likelihoods, and failures.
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

* _gllamm_ord: a response matching no category keeps its value, or -100
* when that was missing
clear
input y xb k1 k2 out
1 0 -1 1 .
2 0 -1 1 .
3 0 -1 1 .
4 0 -1 1 .
4 0 -1 1 7
end
gen zu = 0
matrix olog = (1)
matrix nresp = (3)
matrix resp = (1 \ 2 \ 3)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(ologit) olog(olog) nresp(nresp) resp(resp)
list
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(ocll) olog(olog) nresp(nresp) resp(resp)
list out
* failures
_gllamm_ord out, y(y) xb(xb k1) zu(zu) nlog(1) link(ologit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(logit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(soprobit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(2) link(ologit) olog(olog) nresp(nresp) resp(resp)
matrix nresp = (3, 3)
matrix olog = (1, 2)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(2) link(ologit ologit) olog(olog) nresp(nresp) resp(resp)
matrix resp = (1, 1 \ 2, 2)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(2) link(ologit ologit) olog(olog) nresp(nresp) resp(resp)
matrix resp = (1, 1 \ 2, 2 \ 3, 3)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(2) link(ologit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out, y(y) xb(xb k1 k2) zu(zu) nlog(2) link(ologit ologit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out, y(y) zu(zu) nlog(1) link(ologit) olog(olog) nresp(nresp) resp(resp)
_gllamm_ord out y, y(y) xb(xb k1 k2) zu(zu) nlog(1) link(ologit) olog(olog) nresp(nresp) resp(resp)
