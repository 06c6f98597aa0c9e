* Names, phonetic codes and byte views.
display "[" strtoname("1st var") "][" strtoname("1st var",0) "][" strtoname("a.b-c") "][" strtoname("") "][" strtoname("café") "][" strtoname("9",.) "]"
display "[" strtoname("abcdefghijklmnopqrstuvwxyz0123456789abcd") "][" strtoname("1bcdefghijklmnopqrstuvwxyz0123456789abcd") "]"
display "[" soundex("Robert") "][" soundex("Rupert") "][" soundex("Ashcraft") "][" soundex_nara("Ashcraft") "][" soundex("Lee") "][" soundex("123") "][" soundex("Tymczak") "][" soundex("a") "]"
display "[" tobytes("AB") "][" tobytes("AB",1) "][" tobytes("AB",.) "][" tobytes("") "]", length(tobytes(300*"x"))
display "[" printablebytes(char(9) + "a" + char(200)) "]", length(printablebytes(1000*char(1)))
display isascii("abc"), isascii(""), isascii("é"), _stristext("a"), _strisbinary("a"), _strisbinary(char(0)), _stristext(char(0))
