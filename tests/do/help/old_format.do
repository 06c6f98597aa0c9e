* Old-format help files: highlights, links, rules and empty lines.
set loghelp on
help oldmarks
