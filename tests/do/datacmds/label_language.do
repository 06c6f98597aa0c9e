* Label languages: labels kept per language, switched, copied, renamed and
* deleted; the value labels are shared.
clear
set obs 1
generate x = 1
label variable x "the x"
label define yn 1 "yes"
label values x yn
label data "English data"
* Without languages the data have the one language "default".
label language
display r(k) " " r(language) " " r(languages)
char list _dta[]
* new starts without labels; with copy it keeps the current ones.
label language de, new
describe
label variable x "das x"
label language fr, new copy
describe
label language
display r(k) " " r(language) " " r(languages)
capture noisily label language en
display _rc
* Switching brings each language's labels back.
label language default
describe
label language de
describe
label language de
capture noisily label language de, new
display _rc
* Deleting the current language makes the first other one current.
label language de, delete
describe
label language eng, rename
capture noisily label language fr, rename
display _rc
label language
capture noisily label language abcdefghijklmnopqrstuvwxy, new
display _rc
capture noisily label language x, new delete
label language fr, delete
capture noisily label language eng, delete
display _rc
capture noisily label language nosuch, delete
display _rc
capture noisily label language x, copy
display _rc
* More than 100 languages are refused.
forvalues i = 1/99 {
  quietly label language l`i', new
}
capture noisily label language toomany, new
display _rc
