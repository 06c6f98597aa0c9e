included line
