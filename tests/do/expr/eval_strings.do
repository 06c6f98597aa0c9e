* String expressions: literals, concatenation, repetition, comparison.
display "a","b"
display "a",,"b"
display ("ab" + "cd")
display ("ab" * 3), (2 * "xy")
display ("ab" < "abc"), ("b" > "a"), ("x" == "x"), ("" < "a"), ("a" != "a")
display ("abc" + "") + "|"
display ("a" == "a") + 1, ("b" + "a") * 2
