* separator lines from a grouping variable
input g v, clear
1 10
1 11
2 12
2 13
2 14
3 15
end
list, sepby(g)
list, separator(2)
list, constant
list v, constant(g)
list if g == 2, constant
