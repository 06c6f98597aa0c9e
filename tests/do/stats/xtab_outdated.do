* the retired dynamic-panel words say so and fail
_xtarm
_xtmka anything, at all
_xtmkz
* they are reached only by their full names
capture noisily _xtmk
