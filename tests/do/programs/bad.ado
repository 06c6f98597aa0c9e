program define bad
    display "bad never runs"
end
program define badsub
    display "badsub never runs"
end
this_is_not_a_command
