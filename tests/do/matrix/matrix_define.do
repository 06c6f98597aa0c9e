* Definitions by expression and by input, subscripted assignment, the
* directory, rename and drop.
matrix input A = (1,2\3,4)
matrix input A2 = (1 2 \ 3 4)
matrix input M = (1, -2.5, .a)
matrix list M
matrix input R = (1,2\3)
matrix input W = (1,x)
matrix B = A*A'
matrix list B
matrix C = (A , A) \ (5,6,7,8)
matrix list C
matrix D = C'
matrix dir
* Products need matching inner sizes; sums the same shape.
matrix E = A*C'
matrix E = A + C
matrix E = -A + 2*A - A/2
matrix list E
matrix E = A/0
matrix K = A # I(2)
matrix list K
matrix J1 = J(2,3,7)
matrix list J1
* A number is a 1 x 1 matrix named r1 and c1.
matrix s = 2
matrix list s
* Subscripted assignment: one element, a block, and the size checks.
matrix S = J(3,3,0)
matrix S[2,2] = A
matrix S[1,3] = 9
matrix list S
matrix S[3,3] = A
matrix S[0,1] = 1
matrix S[4,1] = 1
matrix S[101,1] = 1
* A subscript beyond 100 reaches the cells of a larger matrix.
matrix L = J(150,2,0)
matrix L[150,2] = 7
matrix T = J(1,150,1) * L
matrix list T
matrix S[1,.] = 1
matrix nothere[1,1] = 1
* Rename keeps the names; an existing target needs replace.
matrix colnames A = x y
matrix rename A Z
matrix rename B Z
matrix rename B Z, replace
matrix list Z
matrix rename nothere Y
matrix rename Z r(x)
matrix dir
matrix drop Z D
matrix drop C nothere
matrix drop
matrix drop _all
matrix dir
* Abbreviations: d is dir, dro is no subcommand, l lists only before 11.
matrix input A = (1,2\3,4)
matrix d
matrix dro A
matrix l A, nonames noblank
version 10: matrix l A, format(%5.2f)
matrix ren A B
matrix list B, title(renamed)
* symeigen: eigenvectors named by the rows of A, eigenvalues descending.
matrix A = (2,1,0\1,2,1\0,1,2)
matrix rownames A = a b c
matrix symeigen X v = A
matrix list X, format(%8.4f)
matrix list v, format(%8.4f)
matrix N = (1,2\3,4)
matrix symeigen X v = N
matrix symeigen X v = nothere
matrix symeigen X _n = A
* Stored-result matrices in definitions, nullmat() joins and the matrix
* functions.
program define mye, eclass
	matrix b = (1,2)
	matrix colnames b = x _cons
	matrix V = (1,0\0,4)
	matrix colnames V = x _cons
	matrix rownames V = x _cons
	ereturn post b V
end
mye
matrix bb = e(b)
matrix list bb
matrix se = vecdiag(e(V))
matrix list se
matrix G = get(_b)
matrix list G
matrix drop _all
matrix Q = nullmat(Q) \ (1,2)
matrix Q = nullmat(Q) \ (3,4)
matrix list Q
program define myr, rclass
	matrix M = (5,6)
	return matrix M M
end
myr
matrix M2 = r(M)
matrix list M2
matrix C = cholesky((4,2\2,3))
matrix list C
matrix K = corr((4,2\2,9))
matrix list K
* A singular matrix: inv() refuses it, invsym() drops the smaller pivot.
matrix A = (1,2\2,4)
matrix Ai = inv(A)
matrix Ai = invsym(A)
matrix list Ai
* Stored matrices have at most 32767 rows and columns.
matrix W = I(40000)
