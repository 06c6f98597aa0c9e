# Reference sums for xtabond_sums.do: the dynamic-panel instrument matrices
# Zi of its dataset built by hand and the sums of _xtzw, _xta2, _xtwhw and
# _xtzv formed from them with numpy. Prints Kelvo matrix definitions.
import numpy as np
nan = float('nan')
# id t y x e touse, panels of 5 periods
rows = [(1,1,1.0,0.5,0.2,1),(1,2,1.4,0.1,-0.3,1),(1,3,2.1,-0.4,0.5,1),(1,4,2.0,0.3,nan,1),(1,5,2.6,0.9,0.1,1),
        (2,1,0.3,1.2,0.4,1),(2,2,0.8,-0.6,0.2,1),(2,3,0.5,0.7,-0.1,0),(2,4,1.1,0.2,0.3,1),(2,5,0.9,-0.5,-0.2,1),
        (3,1,2.2,0.0,0.1,1),(3,2,1.7,0.8,-0.4,1),(3,3,nan,1.1,0.6,1),(3,4,2.9,-0.2,0.2,1),(3,5,3.3,0.4,-0.5,1)]
lags, tmin, tmax = 1, 3, 5
T = tmax - lags - 1
zivar = ['y'] * 6
time = [3, 4, 4, 5, 5, 5]
lag = [2, 3, 2, 4, 3, 2]
col = {'y': 2, 'x': 3, 'e': 4}
def val(r, v):
    x = r[col[v]]
    return 0.0 if r[5] != 1 or np.isnan(x) else x
L = len(zivar) + 1
H = np.eye(T) - 0.5 * (np.eye(T, k=1) + np.eye(T, k=-1))
A = np.zeros((L, L)); ZW = np.zeros((L, 1)); Zy = np.zeros((L, 1)); A2 = np.zeros((L, L))
ZH = np.zeros((L, 1)); WW = 0.0; wHw = 0.0; ZV = np.zeros((L, 1)); ZHr = np.zeros((L, 1)); wHwr = 0.0
for f in (1, 2, 3):
    p = [r for r in rows if r[0] == f]
    Z = np.zeros((T, L))
    for k in range(len(zivar)):
        o = time[k] - 1
        if p[o][5] == 1:
            x = p[o - lag[k]][col[zivar[k]]]
            Z[time[k] - lags - 2, k] = 0.0 if np.isnan(x) else x
    for t in range(tmin, tmax + 1):
        Z[t - lags - 2, len(zivar)] = val(p[t - 1], 'x')
    ts = range(tmin, tmax + 1)
    y = np.array([val(p[t - 1], 'y') for t in ts])
    x = np.array([val(p[t - 1], 'x') for t in ts])
    e = np.array([0.0 if np.isnan(p[t - 1][4]) else p[t - 1][4] for t in ts])
    A += Z.T @ H @ Z; ZW += Z.T @ x[:, None]; Zy += Z.T @ y[:, None]
    g = Z.T @ e; A2 += np.outer(g, g)
    ZV += Z.T @ e[:, None]
    # _xtwhw with w = y and W = x: sample rows only, H of their count
    smp = [i for i, t in enumerate(ts) if p[t - 1][5] == 1]
    wt = y[smp]; m = len(smp)
    Hm = np.eye(m) - 0.5 * (np.eye(m, k=1) + np.eye(m, k=-1)) if m > 1 else np.eye(m)
    hw = Hm @ wt
    WW += x @ y; wHw += wt @ hw; ZH += (Z[smp].T @ hw)[:, None]
    # with res1(e)
    s = wt @ e[smp]; hwr = s * e[smp]; wHwr += hwr @ wt; ZHr += (Z[smp].T @ hwr)[:, None]
def mat(name, M):
    # One row a line keeps each line within the expression limit.
    M = np.atleast_2d(M)
    for i, r in enumerate(M):
        row = '(%s)' % ', '.join('%.17g' % v for v in r)
        print('matrix %s = %s' % (name, row if i == 0 else '%s \\ %s' % (name, row)))
mat('ref_A', A); mat('ref_ZW', ZW); mat('ref_Zy', Zy); mat('ref_A2', A2); mat('ref_hz', g[None, :])
mat('ref_zh', ZH); mat('ref_ww', np.array([[WW]])); print('scalar ref_wHw = %.17g' % wHw)
mat('ref_zhr', ZHr); print('scalar ref_wHwr = %.17g' % wHwr); mat('ref_zv', ZV)
