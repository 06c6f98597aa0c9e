* Byte-string functions: positions, case, blanks, words, substitution.
display "[" substr("abcdef",-2,.) "][" substr("abcdef",3,0) "][" substr("abc",5,1) "][" substr("abc",0,2) "][" substr("abc",2.9,1.9) "][" substr("abc",-5,2) "]"
display strpos("abc",""), strrpos("abc",""), strpos("","a"), strpos("abcabc","ca"), strrpos("abcabc","bc"), strrpos("abc","x")
display indexnot("aab","a"), indexnot("aa","a"), indexnot("","a"), indexnot("ab","")
display length("abc"), strlen(""), length("h" + char(233))
display "[" upper("abc" + char(233)) "][" lower("ABC") "][" proper("o'neil abc1def ÉCOLE") "]"
display "[" ltrim("  a  ") "][" rtrim("  a  ") "][" trim("  a  ") "][" itrim("  a   b  ") "][" itrim("   ") "]"
display "[" reverse("abc") "][" word("a  b c",2) "][" word("a  b c",-1) "][" word("a b",3) "][" word("a b",.) "][" word("a b",0) "]", wordcount("  a  bb c "), wordcount("")
display "[" subinstr("aaa","a","b",2) "][" subinstr("aaa","a","b",.) "][" subinstr("abc","","x",.) "][" subinstr("aaa","a","b",0) "][" subinstr("aaa","a","b",-1) "][" subinstr("aaa","aa","b",.) "]"
display "[" subinword("cat catalog cat","cat","dog",.) "][" subinword("cat cat","cat","dog",1) "][" subinword("a a","a","b ",.) "]"
display "[" plural(2,"bus","+es") "][" plural(2,"boxes","-es") "][" plural(1,"cat","oxen") "][" plural(2,"ox","oxen") "][" plural(2,"cat") "][" plural(-1,"cat") "][" plural(.,"cat") "][" plural(2,"ox","-") "][" plural(2,"ox","") "]"
display "[" abbrev("averylongvariablename",10) "][" abbrev("  short  ",.) "][" abbrev("l2d.averylongvariablename",8) "][" abbrev("q1.averylongvariablename",8) "]"
display "[" char(65) char(255) "][" char(256) "][" char(.) "]", _strisbinary(char(0)), length(char(0))
version 12: display length(char(0))
display real(" 12 "), real("x"), real(".b"), real(""), real("1e3")
display "[" string(1234567) "][" string(3.5,"%9.2f") "][" string(3.5,"%bad") "][" string(.) "][" string(.a) "]"
set dp comma
display "[" string(3.5,"%9.2f") "][" strsubdp("1.5 2.5") "]"
set dp period
display "[" strsubdp("1.5") "]"
display fmtwidth("%9.2f"), fmtwidth("%-12s"), fmtwidth("%td"), fmtwidth("%tcDD/NN/CCYY"), fmtwidth("nonsense"), fmtwidth("")
display strmatch("abc","a*"), strmatch("a*c","a\*c"), strmatch("é","?"), strmatch("abc","a?c"), strmatch("abc","*d"), strmatch("a\b","a\\b"), strmatch("abcbc","*bc"), strmatch("","*")
display inrange("b","","c"), inrange("","",""), inrange("d","a","c"), inrange("b","c",""), inlist("b","a","b"), inlist("z","a","b")
* A literal of the program is never changed by a function.
set obs 2
gen s = proper("abc def")
replace s = "abc def" if _n == 2
replace s = proper(s) + "|" + proper("abc def") + "|" + "abc def"
list s, noobs
