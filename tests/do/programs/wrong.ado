program define right
    display "right"
end
