* every section
query
* one section or one question
query mem
* memory also leaves r(): memory in kilobytes, m_memory in bytes
display r(memory) " " r(m_memory) " " r(m_matsize) " " r(max_memory) " " r(segmentsize) " " r(maxvar)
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
query sortseed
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
* the Debug section exists only while debug is on; graphics then shows mapsymbols
set debug on
query debug
query graphics
set debug off
query debug
