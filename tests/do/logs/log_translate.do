* log translate, texman, html and webhtml: targets, option checks, output
! cp fixtures/results.tagl results.tagl
* the source's suffix: a target is needed, and completed from the kind
capture noisily log translate results.tagl
display _rc
log translate results.tagl plain
log translate results plain2, ll(40)
* a target that exists needs replace
capture noisily log translate results plain
display _rc
log translate results plain, replace ll(255)
* line width and options each subcommand allows
capture noisily log translate results t1, ll(39)
display _rc
capture noisily log translate results t1, ll(256)
display _rc
capture noisily log translate results t1, yebf
display _rc
capture noisily log html results t1, links
display _rc
capture noisily log texman results t1, helpcgi(/x)
display _rc
capture noisily log translate nosuchfile t1
display _rc
capture noisily log translate
display _rc
* TeX, plain and as a book
log texman results, yebf whbf links
log texman results book.tex, book
* HTML without a target takes the source's name
log html results
log webhtml results web, helpcgi(/cgi/help) searchcgi(/cgi/find) replace
