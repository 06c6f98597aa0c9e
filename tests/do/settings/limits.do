* Observations, fixed limits, memory settings, trace and debug options.
set obs 1.5
set obs 1,000
set obs
set obs 10
set obs 10
set obs 5
set obs 2147483621
set maxvar 200
set maxvar
set processors 4
set procs_use 2
set virtual on
set virtual maybe
set niceness 11
set niceness 5
set segmentsize 1z
set max_memory 1g
set trace maybe
set trace off
set tracedepth 0
set tracedepth 32001
set tracedepth x
set tracedepth 3
set tracehilite foo, word
set tracehilite bar, color
set tracehilite
set traceindent off
set traceexpand on
set tracenumber on
set tracesep off
set flag 5 7
set debug on
set flag 5 7
set flag 5
display r(flag)
set flag 100
set flag 5 256
set flag list
set flag zap
set flag
set tol r 2.9
set tol x 1
set tol 1
set regress on
set java_debugger on
set debug off
set regress on
set java_heapmax 31
set java_heapinit 200
set java_vmpath /no/such/libjvm.so
set httpproxy on, permanently
set httpproxyhost
