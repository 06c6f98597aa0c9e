* _post_fvinfo: a square matrix becomes the design matrix of the
* estimation results.
clear
matrix b = (1, 2)
matrix colnames b = x _cons
ereturn post b
matrix M = (1, 0 \ 0, 1)
_post_fvinfo M
matrix R = (1, 2, 3)
_post_fvinfo R
_post_fvinfo nothere
_post_fvinfo
_post_fvinfo , x
* a user matrix named H is not touched
matrix H = (5)
_post_fvinfo M
matrix list H
