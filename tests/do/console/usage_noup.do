*! kelvo-bt -q -nox -b 'display "never"'
* -n followed by anything but "noup" is refused.
