* help files along the ado path
help mytopic
set loghelp on
help mytopic
chelp MyTopic
help oldtopic
help hop3
help hop4
help abs()
help graph twoway
help graph::twoway
help r(198)
help nosuchtopic
man mine
_findhlpalias my alias
_findhlpalias my_alias
di "`r(name)'"
_findhlpalias nosuch
_findhlpalias a b
haver
help wide
