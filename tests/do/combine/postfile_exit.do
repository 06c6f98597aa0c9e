* Observations posted but not yet written reach the file when the run ends:
* the file left open holds three more float observations (12 bytes) than
* the one closed empty.
postfile closed x using closed, replace
postclose closed
postfile open x using open, replace
post open (1)
post open (2)
post open (3)
