* At most five tagl logs can be open at once; the sixth is refused.
quietly log using t1, name(t1) tagl
quietly log using t2, name(t2) tagl
quietly log using t3, name(t3) tagl
quietly log using t4, name(t4) tagl
quietly log using t5, name(t5) tagl
log using t6, name(t6) tagl
quietly log close _all
