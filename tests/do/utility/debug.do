* debug: the usage paragraph, exact section words, and section headers.
debug
debug Basics
debug bas
debug nosuch
debug obstest
debug term
debug class, bogus
debug class, top sum type(2)
