# Reference log likelihoods for xtllcalc.do: the random-intercept probit and
# logit panel likelihoods of its dataset by direct numerical integration.
from mpmath import mp, quad, npdf, ncdf, log, exp, sqrt, inf, mpf
mp.dps = 30
d = [(1,0.4,1),(1,-0.3,0),(1,0.9,1),(1,0.1,1),(2,0.2,0),(2,-0.8,0),(2,0.5,0),(3,1.1,1),(3,0.6,1),(3,-0.2,1),(4,-0.5,0),(4,0.3,1)]
b0, b1, th = mpf('0.8'), mpf('-0.1'), log(mpf('0.5'))
s = sqrt(exp(th))
def panel(rows, model):
    def f(u):
        p = mpf(1)
        for (_, x, y) in rows:
            z = b0*x + b1 + u
            q = 1 if y else -1
            if model == 'probit': p *= ncdf(q*z)
            else: p *= 1/(1+exp(-q*z))
        return p * npdf(u, 0, s)
    return log(quad(f, [-inf, 0, inf]))
for model in ('probit', 'logit'):
    tot = 0
    for i in (1,2,3,4):
        tot += panel([r for r in d if r[0]==i], model)
    print(model, mp.nstr(tot, 15))
