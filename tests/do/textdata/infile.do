* infile, free format: blank- or comma-separated values.
infile a b using fixtures/onetwo.raw
list
* Once commas separate values, a line end ends a field too.
infile a b c using fixtures/commas.raw, clear
list
* Quoted strings; a quoted text for a number is no number (noted).
infile str10 city n using fixtures/quoted.raw, clear
list
* The input ends inside an observation; or right after one (no note).
infile a b c using fixtures/onetwo.raw, clear
list
infile a b using fixtures/onetwo.raw, clear
* _skip(#) drops values; in counts observations of the file; if filters.
infile a _skip(2) using fixtures/onetwo.raw, clear
list
infile a b using fixtures/onetwo.raw in 2, clear
list
infile a b using fixtures/onetwo.raw if a > 1, clear
list
* byvariable(#): variable after variable, ";" ends a variable early.
infile a b using fixtures/onetwo.raw, byvariable(2) clear
list
infile a b using fixtures/semis.raw, byvariable(3) clear
list
* automatic turns texts into value-label codes.
infile str10 city n using fixtures/quoted.raw, clear automatic
list, nolabel
label list
* Refusals.
capture noisily infile a b using fixtures/onetwo.raw
display _rc
clear
capture noisily infile a b using fixtures/onetwo.raw if a, byvariable(2)
display _rc " " c(k)
capture noisily infile a b using fixtures/onetwo.raw, byvariable(0)
display _rc " " c(k)
capture noisily infile a b using fixtures/nosuch.raw
display _rc " " c(k)
