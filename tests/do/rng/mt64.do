* The 64-bit Mersenne Twister: seeding, draws, and state texts given back.
set rng mt64
set seed 123456789
display %20.0f runiformint(0, 2^53)
display %12.10f runiform()
* Negative seeds are their magnitude.
set seed 5
display %12.10f runiform()
set seed -5
display %12.10f runiform()
* c(rngstate) given back to set rngstate reproduces the stream.
set seed 77
local s = c(rngstate)
display %12.10f runiform()
display %12.10f runiform()
set rngstate `s'
display %12.10f runiform()
display %12.10f runiform()
* Invalid states are refused, shortened in the message; nothing changes.
set rngstate XAA0123456789abcdef0123456789
set rngstate `s' more
set seed 1.5e10
set rngstate
display %12.10f runiform()
