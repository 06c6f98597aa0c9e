* A program's level restores the caller's state on every way out.
local keep "outer local"
program define setter
    local inner "made inside"
    display "inside: [`keep'] [`inner'] [`1']"
    nosuchcommand
    display "not reached"
end
setter arg
display "after: [`keep'] [`inner']"
program define talker
    display "talker speaks"
end
quietly talker
noisily talker
program define fails
    exit 198
end
fails
program define ends
    display "before exit"
    exit
    display "after exit"
end
ends
program define outerprog
    local mine "outer's"
    display "outer: `0'"
    innerprog two
    display "outer again: `0' [`mine'] [`theirs']"
end
program define innerprog
    local theirs "inner's"
    display "inner: `0' [`mine']"
end
outerprog one
program define selfdrop
    program drop selfdrop
    display "still defined while running"
end
selfdrop
program list selfdrop
