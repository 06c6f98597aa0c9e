* char define and char list: forms of the text, deletion, listing shapes
set obs 1
generate price = 1
generate mpg = 2
generate a_very_long_variable_name = 3
char _dta[x] hello   world  
char define _dta[y] "  quoted, blanks kept  "
char de mpg[title] `"he said "hi""'
char pri[unit] dollars
char list
char l mpg[]
char dir _dta[y]
* an absent characteristic lists with empty contents
char list _dta[absent]
* both forms of an empty text delete; deleting nothing is no error
char _dta[x] ""
char _dta[y]
char _dta[never]
char list _dta[]
* names compare exactly
char _dta[Case] upper
char _dta[case] lower
char list _dta[]
* a long owner is shortened; a long owner and name move the contents
char a_very_long_variable_name[short] s
char a_very_long_variable_name[some_long_characteristic] value here
char a_very_long_variable_name[] abc
char list a_very_long_variable_name[]
* contents below the width show whole; wider ones are cut and end in ..
char mpg[w47] 12345678901234567890123456789012345678901234567
char mpg[w48] 123456789012345678901234567890123456789012345678
char mpg[wide] 一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十
char list mpg[w47]
char list mpg[w48]
char list mpg[wide]
* malformed commands
char
char frob
char list mpg
char list mpg[title] extra
char list nosuch[]
char _dta[]
char _dta x
char _dta[x y] z
char _dta[1bad] z
char _dta[x
char _dta[x] "unclosed
char _dta[x] "
char _dta[x] `"'
char _dta[x] `"no end"
* below a line size of 51 the contents get 20 columns
set linesize 50
char list mpg[w47]
char mpg[short] 1234567890123456789
char list mpg[short]
set linesize 79
