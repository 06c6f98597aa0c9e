* which, unabcmd and type
unabcmd su
di "`r(cmd)'"
unabcmd reg
di "`r(cmd)'"
unabcmd d
di "`r(cmd)'"
unabcmd mycmd
di "`r(cmd)'"
unabcmd .
di "`r(cmd)'"
unabcmd nosuchcmd
unabcmd 1abc
unabcmd su extra
unabcmd
which su
which gen, all
which mycmd
which mycmd.ado
which mycmd.kvhlp
which myplug.plugin
which nosuchcmd
which nosuch.kvhlp
which notes.xyz
type notes.txt
type notes.txt, starbang
type notes.txt, showtabs lines(3)
di "(next)"
type mycmd.kvhlp
type mycmd.kvhlp, asis
quietly type mycmd.kvhlp
type nosuchfile.txt
type notes.txt, nosuchoption
* base-library abbreviations reach their ado-files
clear
set obs 1
gen v = 1
lab var v "labelled"
d
ren v w
version 11: ren w v
