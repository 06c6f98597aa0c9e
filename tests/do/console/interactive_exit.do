*! kelvo-bt -q
display "before exit"
exit
display "never shown"
