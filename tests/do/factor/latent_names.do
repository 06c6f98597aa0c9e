* The latent-variable name store.
clear
_lvlist
return list
_lvset L1 L2 L1
_lvlist, noisily
display "[`r(varlist)'] " r(k) " " r(max)
_lvset 2bad
_lvset
_lvlist
display "[`r(varlist)'] " r(k)
