* every section
query
* one section or one question
query mem
query me
query out
query interface
query inter
query graph
query eff
query network
query up
query u
query trace
query tolva
query tol
query other
query unicode
query java
query compilenumber
query born
display "$S_1"
query pagesize
query debug
query memory other
query nosuchsection
query aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
* set values show up; the proxy password as one "*" per byte
set linesize 100
set varabbrev off
local pw secret7
set httpproxypw `pw'
query output
query network
set linesize 79
set varabbrev on
* set with nothing after it is query
set
