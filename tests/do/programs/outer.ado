program define outer
    display "outer before: `0'"
    inner x y
    display "outer after: `0'"
end
