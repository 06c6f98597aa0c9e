* Scalar functions of matrices: absent matrices and functions that do not
* apply give ".", never an error.
matrix A = (4,2\2,3)
matrix rownames A = a b
matrix colnames A = eq1:x eq2:y
display rowsof(Z) " " colsof(Z) " " det(Z) " " trace(Z) " " issym(Z) " " el(Z,1,1)
display rowsof(A) " " colsof(A) " " det(A) " " trace(A)
display el(A,1.9,2) " " el(A,0,1) " " el(A,.,1) " " el(A,3,1) " " A[2,1]
display colnumb(A,"y") " " colnumb(A,"eq2:") " " colnumb(A,"eq1:y") " " rownumb(A,"b") " " rownumb(Z,"b")
matrix R = (1,2,3\4,5,6)
display trace(R) " " det(R) " " diag0cnt(R) " " issymmetric(R)
matrix T = (1,2\3,.)
display trace(T) " " det(T) " " matmissing(T) " " matmissing(A)
matrix v = (0,5,0)
matrix D = diag(v)
display diag0cnt(D) " " det(D)

* Symmetry is exact.
matrix C = (1,2\2.0000000001,1)
display issymmetric(C) " " issym(A)

* mreldif: the second matrix's element in the denominator in expressions,
* the first's in the matrix command.
matrix B = (4,2.5\2,3)
display mreldif(A,B) " " mreldif(B,A)
matrix m = mreldif(A,B)
matrix list m
matrix P = (1,3)
matrix Q = (1,2)
display mreldif(P,Q)
matrix M1 = (.,1)
matrix M2 = (.,1)
display mreldif(M1,M2) " " mreldif(A,R) " " mreldif(A,Z)
version 7: display mreldif(M1,M2)

* A scalar of the name is still a scalar.
scalar s = 2
display el(A, s, s) " " s
