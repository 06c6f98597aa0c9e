* Input checks of inv, invsym, cholesky, corr and sweep.
matrix A = (2,0\0,4)
matrix B = inv(A)
matrix list B
matrix S = (1,2\2,4)
matrix B = inv(S)
matrix N = (1,2\3,4)
matrix B = invsym(N)
matrix B = cholesky(N)
matrix C = cholesky((4,2\2,3))
matrix list C
matrix B = cholesky((1,2\2,1))
matrix B = corr((4,2\2,9))
matrix list B
matrix B = corr((0,0\0,9))
matrix M = (1,.\2,3)
matrix B = inv(M)
matrix B = sweep(M,1)
matrix B = cholesky(M)
matrix M2 = (1,.\.,3)
matrix B = cholesky(M2)
matrix B = sweep((0,1\1,2),1)
matrix B = sweep(A,0)
matrix B = sweep(A,3)
matrix B = sweep(A,.)
matrix B = sweep(sweep(A,1),1)
matrix list B
