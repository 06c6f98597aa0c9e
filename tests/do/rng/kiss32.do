* KISS32: the initial state and its stream, seeds, and state texts given back.
set rng kiss32
set seed 123456789
display c(rngstate)
display %12.10f runiform()
display %12.10f runiform()
display %12.10f runiform()
* The negative seed is the same seed; both restore the initial state.
set seed -123456789
display c(rngstate)
display %12.10f runiform_kiss32()
* Seeds 1 and -1 give one stream.
set seed 1
display c(rngstate)
display %12.10f runiform()
set seed -1
display %12.10f runiform()
* A state taken from c(rngstate) reproduces the following draws.
set seed 2024
local s = c(rngstate)
display %12.10f runiform()
display %12.10f runiform()
set rngstate `s'
display %12.10f runiform()
display %12.10f runiform()
set seed `s'
display %12.10f runiform()
* Bad seeds and states change nothing.
set seed 123456789
set rngstate X075bcd151f123bb5159a55e50022865700053e57
set rngstate X075BCD151F123BB5159A55E50022865700053E56
set rngstate X075bcd151f123bb5159a55e50022865700053e56 more
set rngstate
set seed abc
set seed 2147483648
display c(rngstate)
