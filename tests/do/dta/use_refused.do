* use refuses what is not a dataset file it can read
shell printf 'hello world, not a dataset' > junk.dta
use junk
shell printf '<kelvo_dta><header><release>119</release>' > new.dta
use new
shell printf '<kelvo_dta><header><release>118</release><byteorder>LSF</byteorder><K>' > cut.dta
use cut
display _N " " c(k)
use "no such file.dta"
shell rm -f junk.dta new.dta cut.dta
