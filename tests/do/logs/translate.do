* translate to PostScript and PDF: targets and option checks (the files
* themselves are checked with Ghostscript, qpdf and poppler by print/ps_pdf)
! cp fixtures/results.tagl results.tagl
translate results.tagl out.ps
capture noisily translate results.tagl out.ps
display _rc
translate results.tagl out.ps, replace noheader fontsize(5)
capture noisily translate results.tagl out.doc
display _rc
capture noisily translate nosuch.tagl out.pdf
display _rc
capture noisily translate results.tagl out.pdf, fontsize(21)
display _rc
capture noisily translate results.tagl
display _rc
! rm out.ps results.tagl
