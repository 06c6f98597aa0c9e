* Unicode text functions: characters, columns, byte positions, search.
local bad = char(255)
display ustrlen("éé`bad'"), ustrinvalidcnt("éé`bad'"), udstrlen("中文字"), ustrlen(""), udstrlen("abc")
display "[" usubstr("ééééé",-2,5) "][" usubstr("ééééé",0,2) "][" usubstr("ééééé",2,2) "][" usubstr("abc",2,.) "][" usubstr("ééé",4,1) "]"
display "[" ustrleft("éaéb",2) "][" ustrright("éaéb",10) "][" ustrright("éaéb",2) "][" ustrright("éaéb",0) "][" ustrright("éaéb",.) "]"
display "[" stringleftcol("中文字",3) "]", stringcharidxofcol("中文字",3), stringcharidxofcol("中文字",7), "[" stringrightcol("中文字",4) "][" udsubstr("中文字",2,2) "][" udsubstr("abc",2,1) "]"
display "[" ubsubstr("aéb",1,2) "][" ubsubstr("aéb",2,1) "]", byteleftadj("aéb",2), byteleftadj("aéb",3), byteleftadj("éb",1), byte_to_charlead("aéb",3), byte_to_charend("aéb",2), byte_to_charend("aéb",9)
display ustrpos("abc",""), strpos("abc",""), ustrpos("aébé","bé"), ustrpos("abab","b",3), ustrrpos("abab","b"), ustrrpos("abab","b",3), ustrrpos("abab","b",0)
* A character beyond U+FFFF is one position.
display ustrpos(uchar(128512) + "ab","b"), ustrrpos("x" + uchar(128512) + "b","b"), ustrlen(uchar(128512))
display "[" ustrreplace("aaa","a","b",2) "][" ustrreplace("aaa","a","b",.) "][" ustrreplace("aaa","","b",.) "][" ustrreplace("aéa","é","-",0) "]"
display "[" ustrreverse("aé" + uchar(128512)) "][" ustrtrim("  a b  ") "][" ustrltrim(" a ") "][" ustrrtrim(" a ") "][" ustrtrim("   ") "]"
display "[" ustrfix("a`bad'b") "][" ustrfix("a`bad'b","") "][" ustrfix("a`bad'b","?") "]"
display "[" ustrtohex("A") "][" ustrtohex(uchar(128512)) "][" ustrtohex("abc",2) "][" ustrtohex("abc",5) "][" ustrtohex("`bad'") "]"
display "[" ustrunescape("\u00e9\x41") "][" ustrunescape("\u00") "]"
display "[" ustrtoname("1 straße") "][" ustrtoname("1x",0) "][" ustrtoname("a-b") "]"
display "[" uchar(65) "][" uchar(55296) "][" uchar(-1) "][" uchar(.) "]", _strisbinary(uchar(0)), length(uchar(0))
display uisletter("é"), uisdigit("7"), uisletter("1"), uisdigit(""), uisletter("`bad'")
* Locale-sensitive functions.
display "[" ustrupper("straße") "][" ustrupper("i","tr") "][" ustrlower("ÀB") "][" ustrtitle("hello world") "][" ustrtitle("o'neil mcdonald","en") "]"
display "[" ustrnormalize("e" + uchar(769),"nfc") "]", ustrlen(ustrnormalize("é","nfd")), "[" ustrnormalize("é","NFC") "]"
display ustrwordcount("Hello, world"), "[" ustrword("Hello, world",-1) "][" ustrword("Hello, world",2) "][" ustrword("Hello, world",0) "]"
* Collation, locales of the services, encodings.
display ustrcompare("a","B","en"), ustrcompare("B","a"), ustrcompare("a","a"), ustrcompareex("a2","a10","en",-1,-1,-1,-1,1,-1,-1), ustrcompareex("a2","a10","en",-1,-1,-1,-1,0,-1,-1), ustrcompareex("a","á","en",1,-1,-1,-1,-1,-1,-1), ustrcompare("a","á","en")
display ustrsortkey("a","en") < ustrsortkey("B","en"), ustrsortkey("a") == ustrsortkey("a"), length(ustrsortkey("")) >= 0, ustrsortkeyex("a","en",1,-1,-1,-1,-1,-1,-1) == ustrsortkeyex("á","en",1,-1,-1,-1,-1,-1,-1)
display "[" wordbreaklocale("en",3) "][" collatorlocale("en_US",1) "]", length(collatorversion("en")) > 0
display "[" ustrto("aéb","ascii",2) "][" ustrto("aéb","ascii",4) "][" ustrto("aéb","ascii",3) "][" ustrto("aéb","no-such-encoding",1) "]", length(ustrto("é","latin1",1))
display "[" ustrfrom(ustrto("aéb","latin1",1),"latin1",1) "][" ustrfrom(char(233),"utf-8",2) "]"
