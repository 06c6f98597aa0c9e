* Log densities with matrix arguments, and the Tukey studentized range
* probabilities.
matrix V = (2, 0.5 \ 0.5, 1)
matrix X = (1, 0.2 \ 0.2, 3)
* against mpmath at 30 digits
display %20.16g lnwishartden(5, V, X) %20.16g lniwishartden(5, V, X)
display reldif(lnwishartden(5, V, X), -6.5794910605570763604) < 1e-15, reldif(lniwishartden(5, V, X), -8.4131499683513137389) < 1e-15
display reldif(lnwishartden(1.0001, V, X), -15.049134932090166368) < 1e-14
* df must exceed n - 1; df above 1e100 and missing df are out too
display lnwishartden(1, V, X), lniwishartden(1, V, X), lnwishartden(1e101, V, X), lnwishartden(., V, X)
* a 1 x 1 Wishart is v times a chi-squared
matrix v1 = (2)
matrix x1 = (1.5)
display reldif(lnwishartden(3, v1, x1), ln(chi2den(3, 0.75) / 2)) < 1e-14, reldif(lnwishartden(7.5, v1, x1), ln(chi2den(7.5, 0.75) / 2)) < 1e-14
* scaling V by c in the inverse Wishart
matrix T = V * inv(X)
scalar c = 3
matrix cV = c * V
display reldif(lniwishartden(5, cV, X) - lniwishartden(5, V, X), 5 * 2 / 2 * ln(c) - (c - 1) * trace(T) / 2) < 1e-13
* not symmetric, not square, orders that differ, not positive definite, a missing element
matrix N = (2, 0.5 \ 0.4, 1)
matrix R = (1, 2, 3)
matrix P = (1, 2 \ 2, 1)
matrix M = (2, . \ ., 1)
display lnwishartden(5, N, X), lnwishartden(5, X, N), lniwishartden(5, R, R), lnwishartden(5, v1, X), lnwishartden(5, P, X), lniwishartden(5, V, P), lnwishartden(5, M, X)
* an absent matrix is reported and the function is missing; the expression goes on
display 1 + lnwishartden(5, nosuch, X)
display lniwishartden(5, V, nosuch2)
display lnmvnormalden(nomean, V, X)
* the multivariate normal takes its vectors as rows or columns
matrix m = (1, 2)
matrix mc = m'
matrix x = (0.5, 2.5)
matrix xc = x'
display %20.16g lnmvnormalden(m, V, x), lnmvnormalden(m, V, x) == lnmvnormalden(mc, V, xc), lnmvnormalden(m, V, x) == lnmvnormalden(mc, V, x), lnmvnormalden(m, V, x) == lnmvnormalden(m, V, xc)
display reldif(lnmvnormalden(m, V, x), -2.403399246091342541) < 1e-15
display reldif(lnmvnormalden(v1, v1, x1), ln(normalden(1.5, 2, sqrt(2)))) < 1e-15
* a matrix mean, a vector of the wrong length, V not k x k, not symmetric, not positive definite
matrix m3 = (1, 2, 3)
display lnmvnormalden(V, V, x), lnmvnormalden(m3, V, x), lnmvnormalden(m, V, m3), lnmvnormalden(m, R, x), lnmvnormalden(m, N, x), lnmvnormalden(m, P, x)
* computed arguments in the matrix command leave the named ones as they were
matrix d = lnmvnormalden(m, V * 2, x + m)
matrix list d
matrix V2 = cV * 2 / 3
matrix xm = (1.5, 4.5)
display reldif(d[1,1], lnmvnormalden(m, V2, xm)) < 1e-15
matrix list V
matrix w = lnwishartden(5, V, X + X)
matrix X2 = 2 * X
display reldif(w[1,1], lnwishartden(5, V, X2)) < 1e-15
* per observation
clear
set obs 3
scalar df = 3
generate y = lnwishartden(df, V, X) + _n
list
* tukeyprob(k, df, q) is srangeprob(k, 1, df, q): mpmath gives 0.95001291124674559
display %12.8f tukeyprob(3, 10, 3.877) %12.8f srangeprob(3, 1, 10, 3.877), tukeyprob(3, 10, 3.877) == srangeprob(3, 1, 10, 3.877)
display reldif(invtukeyprob(3, 10, tukeyprob(3, 10, 3.5)), 3.5) < 1e-8, invtukeyprob(3, 10, 0.9) == invsrangeprob(3, 1, 10, 0.9)
display tukeyprob(1, 10, 3), tukeyprob(3, 10, -1), invtukeyprob(3, 10, 1.5), invtukeyprob(3, 10, 0), tukeyprob(3, 10, .)
