* option conflicts and ranges
* an empty dataset lists nothing
list
input x str3 s, clear
1 a
2 b
end
list, fast compress
flist, compress
list, clean display
list, table display
list, separator(2) sepby(x)
list, abbreviate(0)
list, abbreviate(130)
list, linesize(20)
list, separator(-1)
list, header(-1)
list, string(0)
list, header(100001)
list x, labvar(s) sum
list, sum(s)
list x, sum(s)
list, constant(x)
list, display ALLOC2(10)
list, foo
list nosuchvar
list in 5
