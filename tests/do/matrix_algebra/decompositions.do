* matrix svd, matrix eigenvalues and matrix cat: names, shapes and failures.
matrix A = (1,2\3,4\5,6)
matrix rownames A = a b c
matrix colnames A = x y
matrix svd U w V = A
matrix list U
matrix list w
matrix list V
matrix R = U*diag(w)*V'
assert mreldif(R, A) < 1e-14

* The result may replace the operand.
matrix svd U w V = U
matrix list w

* Failures leave earlier results in place.
matrix B = (1,2,3\4,5,6)
matrix svd U w V = B
matrix C = (1,.\2,3)
matrix svd U w V = C
matrix svd U w V = nosuch
matrix svd U w = A
matrix list w
matrix Z = J(3,2,0)
matrix svd U2 w2 V2 = Z
matrix list w2

matrix E = (0,1\-1,0)
matrix eigenvalues re im = E
matrix list re
matrix list im
matrix eigenvalues re im = A

* cat: side by side, stacked, a block row filled across, transposed.
matrix P = (1,2\3,4)
matrix Q = (5,6,7\8,9,10)
matrix rownames Q = q1 q2
matrix cat X = P , Q
matrix list X
matrix T = (1,2,3)
matrix cat X = Q \ T
matrix list X
matrix S = (9)
matrix W = (1,1)
matrix cat X = Q \ S , W
matrix list X
matrix cat X = P'
matrix list X
* A last block row narrower than the first would leave cells unset.
matrix cat X = Q \ S
matrix cat X = Q \ S , P
matrix cat X = P , T
matrix cat X =
matrix cat X = P , nosuch
matrix list X
matrix ca X = P
