*! kelvo-bt -s -q do batch_tagl.do
* -s writes the batch log as tagl.
display "in tagl"
