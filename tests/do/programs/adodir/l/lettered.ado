program define lettered
    display "found in the letter folder"
end
