* Text-valued options: number formats, locales, scheme, paths, prefix.
set cformat %9.3f
set cformat %9,2f
set cformat abc
set cformat %8.2f, foo
set cformat
set pformat %6.3f
set pformat %5.3f
set sformat %9.3f
set sformat %8.3f
set locale_ui xx
set locale_ui en, nopermanently
set locale_functions DE_de
display c(locale_functions)
set locale_functions zz
set locale_functions default
set scheme nosuchscheme
set scheme 1abc
set curscm my_scheme
set curscm a b
set tolvalibs "  lib1 lib2  "
set tolvalibs lib1
set tolvalibs ""
set uncompress /no/such/program
set uncompress /bin/sh
set sortseed 123
set sortseed
set sortseed 1 2
set prefix svy
set prefix bayes
set prefix 1bad
set prefix
set marginsatvars x1
set marginsatvars a#b
set marginsdxvars e.x
set marginsmvars
