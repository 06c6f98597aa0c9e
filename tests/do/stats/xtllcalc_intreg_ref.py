# Reference log likelihood for xtllcalc_intreg.do: the random-intercept
# interval-regression panel likelihood of its dataset by direct numerical
# integration (types: 1 point, 2 below y2, 3 above y1, 4 between).
from mpmath import mp, quad, npdf, ncdf, log, sqrt, inf, mpf
mp.dps = 30
# id x y1 y2 type
d = [(1, 0.4, 1.2, 1.2, 1), (1, -0.3, None, 0.1, 2), (1, 0.9, 1.5, None, 3), (1, 0.1, 0.2, 0.9, 4),
     (2, 0.2, -0.4, -0.4, 1), (2, -0.8, -1.5, -0.2, 4), (2, 0.5, None, 0.0, 2),
     (3, 1.1, 2.0, 2.0, 1), (3, 0.6, 0.8, None, 3), (3, -0.2, 0.3, 0.3, 1)]
b0, b1, su, se = mpf('0.5'), mpf('0.2'), mpf('0.8'), mpf('0.6')
def obs(x, y1, y2, k, u):
    m = b0 * x + b1 + u
    if k == 1: return npdf(y1, m, se)
    if k == 2: return ncdf((y2 - m) / se)
    if k == 3: return 1 - ncdf((y1 - m) / se)
    return ncdf((y2 - m) / se) - ncdf((y1 - m) / se)
tot = 0
for i in (1, 2, 3):
    rows = [r for r in d if r[0] == i]
    def f(u):
        p = mpf(1)
        for (_, x, y1, y2, k) in rows: p *= obs(x, y1, y2, k, u)
        return p * npdf(u, 0, su)
    tot += log(quad(f, [-inf, -2, 0, 2, inf]))
print('intreg', mp.nstr(tot, 15))
