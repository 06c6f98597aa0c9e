* Numeric operators: powers, missing values, comparisons, logic.
display 2^10, (-2)^3, 0^0
display 1/0, .a+1, .a<.b
display 0/0, ./2, -., 0^-1
display 2^0.5, (-8)^(1/3), 10^400, 10^-400
display . == ., 1e308*10 > 5, . | 0, . & 0, !., !0
display 1/3, -2/3, 1e20, 12345678
display 5 - 3 * 2 ^ 2, (5 - 3) * 2
