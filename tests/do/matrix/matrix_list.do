* The matrix listing: symmetric matrices show their lower triangle, wide
* matrices come in blocks, and the options change the layout.
matrix A = (1,2\2,3)
matrix list A
matrix list A, nohalf
matrix list A, noheader nonames
matrix B = (1.5, .z \ -2, 1e10)
matrix list B
matrix list B, nodotz format(%9.2f)
matrix list B, format(abc)
matrix list B, title(my title) noblank
matrix W = J(2,15,123456)
matrix list W
matrix V = J(1,15,1)
matrix list V, nonames
matrix list e(b)
matrix list nothere
version 10: matrix list A, nohalf
