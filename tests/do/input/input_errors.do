* nothing to input
input
* if and in are refused
input x in 1/2
* a text that is not a number is asked for again
input a b, clear
1 2
x 3
4 5
end
display _N
display a[2]
* fewer values than variables: the empty text is refused
input p q, clear
5
6 7
end
display _N
* input without a varlist appends to every variable
input
8 9
end
display _N
display p[2] + q[2]
* new variables on existing observations; end early leaves missing
input r
10
end
display r[1]
display missing(r[2])
* an unknown option
input t, foo
