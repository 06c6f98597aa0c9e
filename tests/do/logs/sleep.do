* sleep waits the given number of milliseconds.
sleep 0
sleep 20
sleep 1.5
sleep -1
sleep abc
sleep 10 20
sleep
