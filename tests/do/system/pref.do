* pref: stores of its own, entries set, read back and written, the scrambler
! mkdir prefs
quietly pref open prefs one.rc
pref save 0 sec key "a value"
pref get 0 sec key
display "`r(s)'"
pref get 0 sec missing
display "[`r(s)']"
pref cache 0
pref write 0
type prefs/one.rc
pref dump 0
* a second store reads what the first wrote
quietly pref open prefs one.rc
pref get 1 sec key
quietly pref open prefs two.rc
capture noisily pref open prefs three.rc
display _rc
pref close 1
* the freed slot is reused
quietly pref open prefs three.rc
pref dump 1
pref get 1 sec key
* syntax
capture noisily pref
capture noisily pref Open prefs x
capture noisily pref get 3 sec key
capture noisily pref get x sec key
capture noisily pref write 0 extra
capture noisily pref open prefs
* the scrambler
quietly pref encrypt "secret word"
capture noisily pref encrypt 12345678901234567890123456789012345678901234567890123456789012345678901234567890
display _rc
capture noisily pref decrypt 0A0B0C0D0E0F0A0B0C0D0E0F
display _rc
capture noisily pref decrypt abcd
display _rc
capture noisily pref decrypt
display _rc
