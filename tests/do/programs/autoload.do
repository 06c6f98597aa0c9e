* Words that are no built-in: defined programs and ado-files along the path.
nosuch
nosuch with arguments
1abc
abcdefghijklmnopqrstuvwxyzabcdefg
hello world wide
hello again
helper direct
program list hello
program dir
wrong
right
bad
program list bad
outer a b
lettered
global S_ADO "$S_ADO;adodir;fixtures"
lettered
include incpath
include incpath, adopath
display "[`viapath']"
program drop _allado
program list
