* char rename moves every characteristic of one variable to another
set obs 1
generate a = 1
generate b = 2
generate c = 3
char a[one] first
char a[two] second
char b[two] taken
char rename a b
char list
char rename a b, repl
char rename a b, replace
char list
* the same variable twice does nothing
char rename b b
char list b[]
* nothing to move
char rename a c
char rename b
char rename a b c
char rename a nosuch
char rename a b if 1
char rename a b, bogus
char ren b c
char list
