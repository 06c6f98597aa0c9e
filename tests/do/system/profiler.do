* profiler: calls are counted per program, nested programs charged apart
program define inner
	local x = 1
end
program define outer
	inner
	inner
end
profiler report
profiler on
outer
outer
display `.__profile.outer.Pouter.n' " " `.__profile.inner.Pinner.n'
assert `.__profile.outer.Pouter.t' >= 0 & `.__profile.inner.Pinner.t' >= 0
profiler off
outer
display `.__profile.outer.Pouter.n'
* clearing drops the counts; profiling starts again from nothing
profiler clear
profiler report
set profiling on
inner
display `.__profile.inner.Pinner.n'
display "`.__profile.outer.Pouter.n'"
profiler off
* bad subcommands
profiler
profiler start
profiler on now
