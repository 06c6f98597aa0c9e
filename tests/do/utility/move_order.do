* move and _order change the positions of variables.
set obs 1
generate a = 1
generate b = 2
generate c = 3
move c a
list, noobs
move c b
list, noobs
move a
move a b c
_order c a c
list, noobs
_order b
list, noobs
_order nosuch
discard
