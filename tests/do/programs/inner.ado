program define inner
    display "inner: `0'"
end
