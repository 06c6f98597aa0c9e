* the do-file ends before end: 612, the observations typed before stay
do fixtures/partial
display _N
display v[2]
