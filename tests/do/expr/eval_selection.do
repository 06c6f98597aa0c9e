* Selection and comparison helpers.
display cond(.,1,2), cond(.,1,2,3), cond(0,1,2)
display recode(5,2,4,6), recode(7,2,4,6), recode(1,2,4,6), recode(5,4,2), recode(.a,2,4)
display irecode(5,2,4,6), irecode(2,2,4,6), irecode(7,2,4,6), irecode(.,2,4)
display inlist(.a,1,.a), inlist(2,1,3), inrange(5,.,3), inrange(5,3,.), inrange(.,1,9)
display clip(5,6,4), clip(5,.,3), clip(5,7,.), chop(2.9999999,0.001), chop(2.5,0.1)
display reldif(3,1), reldif(.,.)
display cond(1,"a","b") + cond(0,"a","b") + cond(.,"a","b","c") + cond(.,"a","b")
