* The return, sreturn and ereturn commands and the listings of r(), s()
* and e().
program define myr, rclass
	return scalar x = 2+2
	return local s "hello there"
	return hidden scalar y = 1
	return historical(13.1) scalar z = 3
	return hist scalar h = 4
	matrix M = (1,2\3,4)
	return matrix M = M
	return scalar a_rather_long_name = 7
	return local unicodeé "é"
end
myr
return list
return list, all
return list x s M
return list nothere
display r(x) " " "`r(s)'" " " r(a_rather_long_name)
matrix list r(M)
return scalar q = 1
return list, bogus
* return add keeps what the program returned and takes the rest of r().
program define myadd, rclass
	return scalar N = -1
	count
	return add
	display "after add: " r(N)
end
clear
set obs 3
myadd
return list
return clear
* A long macro is shown cut to the line width.
program define mylong, rclass
	return local long "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"
end
mylong
return list
set linesize 40
return list
set linesize 80
* s() belongs to s-class programs.
program define mys, sclass
	sreturn local a "alpha"
	sreturn local b "beta"
	sreturn local a
end
mys
sreturn list
display "`s(b)'"
sreturn local z q
sreturn clear
sreturn list
* e() values of an e-class program.
program define mye, eclass
	ereturn local cmd "mye"
	ereturn scalar r2 = .25
	matrix T = (1,2)
	ereturn matrix T = T
	matrix C2 = (3)
	ereturn matrix C2 C2, copy
	ereturn hidden scalar secret = 42
end
mye
ereturn list
ereturn list, all
matrix list e(T)
matrix dir
ereturn local x y
ereturn scalar x = 1
ereturn matrix x = T
program define mye2, eclass
	matrix b = (1)
	ereturn matrix b = b
end
mye2
