* by with by-able built-ins: group headers, sorting, the sort check.
input x g str50 s
1 1 "a"
2 1 "a"
-3 1 "b"
4 2 "b"
-5 2 "c"
6 3 "a string value that is longer than forty characters"
end
by g: list x
sort g
by g: list x
by g: count
by g: count if x > 0
by g x: count
by g, sort: list x
* bysort sorts first; the parenthesized variables only take part in sorting.
bysort s: count
bysort g (x): list x, noobs
by g (x): count
by g (s): count
by g: display 1
by g: sort x
by g: by g: list
by g
by g, bogus: list
by (x): list
by g (x) (s): list
by nosuch: list
by g: list in 1
* rc0 reports a failing group and goes on; every group parses afresh.
by g, rc0: list nosuch
by g, rc0: count if nosuch > 1
* Without rc0 the first failure ends the loop.
by g: count if nosuch > 1
* generate ignores rc0 and shows no headers.
by g, rc0: generate y = 1 + nosuch
