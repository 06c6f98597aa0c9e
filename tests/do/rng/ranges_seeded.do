* Uniform numbers on a range and uniform integers.
set rng kiss32
set seed 12345
display runiform(1, 1)
display runiform(2, 1)
display runiform(., 1)
display runiform(0, 1e-20)
display runiformint(3, 3)
display runiformint(3.7, 3.9)
display runiformint(-2^53 - 2, 0)
display runiformint(5, 4)
* Every draw lies in its range.
forvalues i = 1/5 {
    local x = runiformint(1, 6)
    display inrange(`x', 1, 6) & `x' == int(`x')
    local y = runiform(-2, 3)
    display inrange(`y', -2, 3)
}
* The named forms ignore set rng.
set rng mt64
set seed_kiss32 9
display %12.10f runiform_kiss32(0, 10)
set rng kiss32
set seed_kiss32 9
display %12.10f runiform(0, 10)
* The internal observation draw.
display __sys_rndobs(5, 3)
display __sys_rndobs(0, 10)
display __sys_rndobs(7, 7)
display __sys_kiss64(1, 2)
