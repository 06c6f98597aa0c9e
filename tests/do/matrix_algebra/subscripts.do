* matrix B = A[rows, cols]: index, range, all, last, names; failures.
matrix S = (1,2,3\4,5,6\7,8,9)
matrix rownames S = a b c
matrix colnames S = e1:x e1:y e2:z
matrix B = S[1..2,1..2]
matrix list B
matrix B = S[2..3, .]
matrix list B
matrix B = S[., 1]
matrix list B
matrix B = S["b", "e1:"]
matrix list B
matrix B = S[2..., 3]
matrix list B
matrix B = S[3..2, 1]
matrix B = S[0..1, 1]
matrix B = S[1..4, 1]
matrix B = S[100, 1]
matrix B = S["q", 1]
matrix B = S[1,2]*2
matrix list B
