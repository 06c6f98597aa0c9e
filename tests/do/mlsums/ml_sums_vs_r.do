* The ml evaluator sums on a probit log likelihood of am on wt and hp at a
* fixed b: log likelihood, gradient, Hessian, two-equation and by-group
* blocks, weighted and factor-variable forms, against R (make_ml_refs.R).
quietly run ml_refs.txt
set type double
insheet using mtcars.csv, clear
program define close
	args a b
	if reldif(`a', `b') >= 1e-9 {
		display as error "`a' = " %20.0g `a' " but R has " %20.0g `b'
		exit 9
	}
end
program define closem
	args m tag
	forvalues i = 1/`=rowsof(`m')' {
		forvalues j = 1/`=colsof(`m')' {
			close `m'[`i',`j'] `tag'_`i'_`j'
		}
	}
end
generate byte touse = 1
global ML_n 2
global ML_samp touse
global ML_x1 wt hp
global ML_x2 qsec
global ML_xc2 1
matrix b = (-1.5, 0.01, 3, 0.1)
matrix colnames b = eq1:wt eq1:hp eq1:_cons eq2:qsec
global ML_fp1 1
global ML_lp1 3
global ML_fp2 4
global ML_lp2 4
mleval xb = b
mleval z = b, eq(2)
assert reldif(xb, -1.5*wt + 0.01*hp + 3) < 1e-15 & reldif(z, 0.1*qsec) < 1e-15
generate double lnf = cond(am, ln(normal(xb)), ln(normal(-xb)))
generate double g = cond(am, normalden(xb)/normal(xb), -normalden(xb)/normal(-xb))
generate double d = g*(g + xb)
mlsum ll = lnf
close ll ll
mlvecsum ll gr = g
matrix list gr
matrix grt = gr'
closem grt gr
mlmatsum ll H = -d
matrix list H
closem H H
* the off-diagonal blocks are each other's transposes
mlmatsum ll H12 = d, eq(1 2)
matrix list H12
closem H12 H12
mlmatsum ll H21 = d, eq(2 1)
matrix list H21
matrix H21t = H21'
closem H21t H12
* the scalar keeps its value when nothing was missing
close ll ll
* weighted by carb
global ML_w carb
mlsum llw = lnf
close llw llw
mlsum llu = lnf, noweight
close llu ll
mlvecsum s grw = g
matrix grwt = grw'
closem grwt grw
mlmatsum s Hw = -d
closem Hw Hw
* by-group sums over the cyl groups; the weight enters d only
sort cyl
mlmatbysum s Bw d g, by(cyl)
closem Bw Bw
global ML_w
mlmatbysum s B d g, by(cyl)
matrix list B
closem B B
_mlmatbysum s B2, by(cyl) a(d) b(g)
assert mreldif(B, B2) == 0
mlmatbysum s B3 d g xb, by(cyl) eq(1 2)
matrix list B3
closem B3 B3
* a factor-variable equation: the base level's element is 0
global ML_x1 wt i.cyl
mlvecsum s grf = g
matrix list grf
assert grf[1,2] == 0
close grf[1,1] grf_1_1
close grf[1,3] grf_3_1
close grf[1,4] grf_4_1
close grf[1,5] grf_5_1
* a whole fit: Newton-Raphson steps of an evaluator program written with
* mleval, mlsum, mlvecsum and mlmatsum reach R's probit estimates
global ML_n 1
global ML_x1 wt hp
global ML_xc1
global ML_fp1 1
global ML_lp1 3
program define probit_eval
	args b lnf g H
	tempvar xb q lam
	mleval `xb' = `b'
	quietly generate double `q' = 2*am - 1
	quietly generate double `lam' = `q'*normalden(`xb')/normal(`q'*`xb')
	mlsum `lnf' = ln(normal(`q'*`xb'))
	mlvecsum `lnf' `g' = `lam'
	mlmatsum `lnf' `H' = -`lam'*(`lam' + `xb')
end
matrix b = (0, 0, 0)
matrix colnames b = wt hp _cons
forvalues it = 1/25 {
	probit_eval b ll g H
	matrix b = b + g*syminv(-H)
	matrix colnames b = wt hp _cons
}
probit_eval b ll g H
matrix Vp = syminv(-H)
matrix list b
forvalues i = 1/3 {
	close b[1,`i'] pb_`i'
	close sqrt(Vp[`i',`i']) pse_`i'
}
close ll pll
