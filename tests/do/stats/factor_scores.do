* score and predict after factor: coefficient tables, new-variable counts,
* missing values, and the errors
quietly do fixtures/factor_reference_values.do
score f1
ereturn clear
score f1
quietly factor mpg disp hp drat wt qsec, factors(2)
* coefficients only
score
* three new variables for two factors: the third is dropped
score f1 f2 f3, norotate
describe f1 f2
capture confirm variable f3
display _rc
* one new variable for two factors
score g1
* bartlett is ignored after principal components
quietly factor mpg disp hp drat wt qsec, pc factors(2)
score h1 h2, bartlett
score h3 h4
assert h1 == h3 & h2 == h4
* a missing value in any analysed variable, and if/in, give missing scores
quietly factor mpg disp hp drat wt qsec, ml factors(2) nolog
replace hp = . in 3
predict m1 m2 if mpg > 20 in 1/10, bartlett
list mpg hp m1 m2 in 1/10
* rotated loadings that do not exist
score z1 z2, rotate
* a variable of the analysis that no longer exists
drop qsec
score z1 z2
