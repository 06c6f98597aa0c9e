* Uniform numbers on a range and uniform integers: bad ranges give ".",
* equal floors give the floor, and every draw lies in its range.
display runiform(1, 1)
display runiform(2, 1)
display runiform(., 1)
display runiform(0, 1e-20)
display runiformint(3, 3)
display runiformint(3.7, 3.9)
display runiformint(-2^53 - 2, 0)
display runiformint(5, 4)
display runiformint(0, .a)
foreach g in kiss32 mt64 {
    set rng `g'
    forvalues i = 1/3 {
        local x = runiformint(1, 6)
        display inrange(`x', 1, 6) & `x' == int(`x')
        local y = runiform(-2, 3)
        display inrange(`y', -2, 3) & `y' > -2 & `y' < 3
        local u = runiform()
        display `u' > 0 & `u' < 1
    }
}
display runiform_kiss32(1, 1) + runiform_mt64(5, 5)
display runiformint_mt64(10, 10) + runiformint_kiss32(-4, -4)
* The internal observation draw.
display __sys_rndobs(5, 3)
display __sys_rndobs(0, 10)
display __sys_rndobs(7, 7)
display inrange(__sys_rndobs(1, 100), 1, 100)
display __sys_kiss64(1, 2)
