* numbers, strings and types
input x y
1 2
3 4
end
display _N
display x[2] + y[2]
* new variables fill the existing observations, one prompt each
input str8 name double z
"a b" 1.5
ccc -2
display name[1] + "|" + name[2]
input str8 name double z, clear
"a b" 1.5
ccc -2
"" 3
end
display name[1] + "|" + name[3] + "|"
display z[2]
* a string variable without a value on the line gets ""
input n str3 s, clear
4
end
display "|" + s[1] + "|"
* a comma is a value of its own
input m str3 t, clear
5 , 6
end
display t[1]
display m[1]
* strL values may be as long as the line
input strL t n, clear
"long text here" 1
abc 2
end
list
list, string(4)
