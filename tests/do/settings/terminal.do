* Terminal keys, output sequences and screen size.
set inkey F3 <27> [ 1 3 ~
set inkey F3 x
set inkey nosuchkey x
set inkey up x <27>
set inkey up a b c d e f g h i j k l
set inkey 1up x
set outkey ceol <27> [ K
set outkey blink <27>
set term cols 10
set term cols 9
set term lines 1000
set term lines 1001
set term rows 24
