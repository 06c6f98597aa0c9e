* At most 64 levels nest; the 65th fails with return code 1000.
program define deep
    deep
end
deep
program drop deep
program list deep
run fixtures/self
display "the interactive level goes on"
