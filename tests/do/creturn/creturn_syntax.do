* creturn needs the word list (any abbreviation) and nothing after it
creturn
creturn lists
creturn list x
creturn query
creturn l, all
