* The sort tie-break seed.
set sortseed 12.6
query sortseed
display r(sortseed)
set sortseed 123X456
query sortseed
display r(sortseed)
set sortseed -5
query sortseed
display r(sortseed)
set sortseed X1
set sortseed abc
