* Log-gamma, digamma and trigamma.
display lngamma(1), lngamma(2), lngamma(3) - ln(2)
display %20.15g lngamma(0.5) %20.15g ln(sqrt(_pi))
display %20.15g lngamma(-0.5) %20.15g lngamma(10)
display lngamma(0), lngamma(-1), lngamma(-35), lngamma(-2147483649), lngamma(2.6e305), lngamma(.a)
display %20.16g digamma(1) %20.16g digamma(2) %20.16g digamma(10)
display digamma(0), digamma(-1), digamma(-3), digamma(-1.5e7), digamma(.a)
display %20.12f trigamma(1) %20.12f _pi^2/6
display trigamma(0), trigamma(5e-154), trigamma(-2), trigamma(.)
display %20.10f trigamma(-0.5) %20.10f digamma(-0.5)
