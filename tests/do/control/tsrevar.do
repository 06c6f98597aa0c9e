* tsrevar without data
tsrevar
display "[`r(varlist)']"
tsrevar L.x
tsrevar, list substitute
tsrevar, nonsense
