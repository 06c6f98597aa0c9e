* Row and column names, with equations; a short list is completed from its
* last word and a long one is refused.
matrix A = J(2,3,0)
matrix colnames A = x y z
matrix list A
matrix colnames A = eq1:x eq1:y eq2:z
matrix list A
matrix coleq A = e
matrix list A
matrix colnames A = eq2:
matrix list A
matrix colnames A = w
matrix list A
matrix rownames A = a b c
matrix rownames A =
matrix rownames A = L.gdp 1.grp
matrix list A
matrix roweq A = first second
matrix list A
matrix colnames nothere = a
* Names follow the matrix through transposes, products and joins.
matrix B = A'
matrix list B
matrix C = A \ A
matrix list C, nonames
