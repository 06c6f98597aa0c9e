* varimax and promax of a loading matrix
matrix Ld = (0.8, 0.3 \ 0.7, 0.4 \ 0.75, 0.35 \ 0.3, 0.8 \ 0.35, 0.7 \ 0.25, 0.75)
_rotate_mat Ld L T
matrix list L, format(%9.6f)
matrix list T, format(%9.6f)
* the rotation is orthogonal and L = Ld T
matrix C = T'*T
matrix D = Ld*T - L
display %9.2e C[1,2] "  " %9.6f C[1,1] "  " %9.2e D[1,1]
_rotate_mat Ld L T, promax
matrix list L, format(%9.6f)
_rotate_mat Ld L2 T2, promax(0.5)
_rotate_mat Ld L3 T3, promax(1)
matrix E = L2 - L3
display %9.2e E[1,1] + E[6,2]
_rotate_mat Ld L T, kaiser varimax
matrix list L, format(%9.6f)
* three factors with trace
matrix Ld3 = (0.7,0.2,0.1 \ 0.6,0.3,0.2 \ 0.2,0.7,0.1 \ 0.3,0.6,0.3 \ 0.1,0.2,0.8 \ 0.2,0.1,0.7 \ 0.5,0.5,0.5)
_rotate_mat Ld3 L T, trace ltol(1e-6)
matrix list L, format(%9.6f)
* errors: more columns than rows, missing values, names, options
matrix W = (1,2,3 \ 4,5,6)
_rotate_mat W L T
matrix M = (1,. \ 2,3 \ 4,5)
_rotate_mat M L T
_rotate_mat Ld Ld T
_rotate_mat Ld L L
_rotate_mat nosuch L T
_rotate_mat Ld L T, bogus
_rotate_mat Ld _b T
* on failure the old results stay
matrix list L, format(%9.6f)
