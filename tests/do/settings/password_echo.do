* A proxy password is never echoed in the clear.
set httpproxypw secret123
set httpproxypw "two words"
