program define hello
    display "hello.ado says: `0'"
    helper `1'
end

program define helper
    display "helper, local to hello.ado, got [`1']"
end
