* capture: nothing shown, the code kept in _rc, the line succeeds
capture frobnicate
capture: display "hidden by capture"
capture exit 198
display "after capture"
* quietly hides results but not errors
quietly display "hidden by quietly"
qui: display "hidden too"
quietly frobnicate
* noisily shows again, also inside capture
capture noisily display "shown by noisily"
quietly noisily display "noisily wins"
capture quietly display "still hidden"
n display "noisily abbreviated"
* break, nobreak, varabbrev and novarabbrev run the rest of their line
nobreak display "under nobreak"
break display "under break"
novarabbrev display "under novarabbrev"
varabbrev display "under varabbrev"
* a lone period runs the next word
. display "after a period"
