*! kelvo-bt -q -b batch_file_argument.do
* A .do argument becomes the first command `do "file"'; the log is named
* after the file.
display "ran as the first command"
