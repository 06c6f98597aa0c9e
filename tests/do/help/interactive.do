*! kelvo-bt -q
help mytopic
help oldtopic
help nosuchtopic
exit
