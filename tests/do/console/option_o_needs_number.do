*! kelvo-bt -oab -q -b 'display "never"'
