*! kelvo-bt -b -q do batch_quiet.do
* With -q the batch log has no logo, no Notes and no echoed first command.
display "quiet run"
