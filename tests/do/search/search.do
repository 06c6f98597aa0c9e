* search: keyword, author and entry matching, classes, abbreviation marks
search regress, using(test.key)
display r(matches) " of " r(entries)
search reg, using(test.key) nodetail
search regr, using(test.key) nodetail
search regression, using(test.key) exact nodetail
search linear variance, using(test.key) or nodetail noseparate
search linear variance, using(test.key) nodetail
display r(matches)
search of the, using(test.key) nodetail
display r(matches) " of " r(entries)
search trick, using(test.key) historical nodetail
search regression, using(test.key) class(faq)
search kelvo, author using(test.key) nodetail
search anova, entry using(test.key) nodetail
capture noisily search, using(test.key)
display _rc
capture noisily search x, using(nosuch.key)
display _rc
capture noisily search x, net exact
display _rc
* an index line over 383 characters stops the search
capture noisily search a, using(long.key)
display _rc
