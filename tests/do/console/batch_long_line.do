*! kelvo-bt -b -q do batch_long_line.do
* A statement longer than the line limit ends its do-file; the statements
* after it were skipped, so the file and the batch job fail.
quietly do fixtures/longline.do
display "not reached"
