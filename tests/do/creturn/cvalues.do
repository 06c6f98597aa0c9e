* c() values through macro expansion: numbers by %18.0g, versions by %11.0g
display "`c(version)' `c(userversion)' `c(kelvo_version)'"
display "`c(linesize)' `c(pagesize)' `c(maxvar)' `c(matsize)' `c(level)'"
display "`c(maxdouble)' `c(mindouble)' `c(epsdouble)' `c(smallestdouble)'"
display "`c(maxfloat)' `c(epsfloat)' `c(maxlong)' `c(minint)' `c(maxbyte)'"
display "`c(pi)' `c(macrolen)' `c(cmdlen)' `c(charlen)' `c(max_N_theory)'"
display "`c(flavor)' `c(bit)' `c(byteorder)' `c(dirsep)' `c(born_date)'"
display "`c(processors_mach)' `c(max_memory)' `c(linegap)' `c(pollrate)'"
display "`c(N)' `c(k)' `c(changed)' `c(obs_t)' `c(type)' `c(dp)' `c(more)'"
display "`c(rmsg)' `c(trace)' `c(tracedepth)' `c(varabbrev)' `c(logtype)'"
display "`c(rng)' `c(printcolor)' `c(searchdefault)' `c(compile_number)'"
display "`c(Mons)'"
display "`c(Weekdays)'"
display "`c(ALPHA)'"
* names are whole and case-sensitive: unknown names give nothing
display "[`c(n)'] [`c(linesiz)'] [`c(Linesize)'] [`c(reventries)'] [`c(fastscroll)']"
* settings are read live
set linesize 100
display "`c(linesize)'"
set linesize 79
set tracehilite abc, word
display "`c(tracehilite)'"
set varabbrev off
display "`c(varabbrev)'"
set varabbrev on
* through expressions
display c(linesize) + 1
display c(version) * 100
display c(flavor) + "!"
display c(pi)
display c(N) == 0
display c(nosuchname)
* the proxy password shows only as "*"
display "[`c(httpproxypw)']"
local pw secret7
set httpproxypw `pw'
display "[`c(httpproxypw)']"
display ("[" + c(httpproxypw) + "]")
