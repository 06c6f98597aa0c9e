*! kelvo-bt -q
* The command log records command lines, but not its own commands, and
* nothing while it is paused.
cmdlog using commands
display "recorded"
cmdlog off
display "not recorded"
cmdlog off
cmdlog on
cmdlog query
cmdlog
display "recorded again"
* A proxy password shows neither in the echo nor in the command log.
set httpproxypw "not shown"
cmdlog using other
cmdlog close
cmdlog close
