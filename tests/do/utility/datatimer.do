* datatimer: its argument checks, and a short timed loop that changes data.
set obs 5
generate x = 1
generate y = 2
datatimer x, rep(2000000)
datatimer x y, rep(1)
datatimer x, rep(1) null
datatimer x = 3, rep(1) null
datatimer x, rep(1) store
datatimer x = 3, rep(1)
datatimer x = 7, rep(2) store loop
datatimer x, rep(3) loop
list x, noobs
datatimer x, bogus
