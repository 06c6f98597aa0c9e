* Functions of matrices on e() and r() results, present or absent.
program define post1, eclass
	matrix b = (1.5,-2,3)
	matrix colnames b = weight y _cons
	ereturn post b
end
post1
display rowsof(e(b)) " " colsof(e(b)) " " el(e(b),1,2) " " colnumb(e(b),"y") " " rowsof(e(V))
matrix x = e(b)
display mreldif(x, e(b))
matrix z = e(V)
matrix z = e(b)*e(V)
display rowsof(r(nosuch)) " " rowsof(return(nosuch))

* The denominator of mreldif with a result matrix follows the context.
program define post2, eclass
	matrix b = (1,3)
	ereturn post b
end
post2
matrix Q = (1,2)
display mreldif(e(b), Q) " " mreldif(Q, e(b))
matrix m = mreldif(e(b), Q)
matrix list m
