// What the interpreter asks of the class system: running a class-object
// command (a command word such as .obj.method) and the text of a dotted
// reference (`.obj.key' and macval(.ref)).
//
// The class system is not built yet: object commands are unrecognized
// commands and references have no text.
#pragma once

// Runs the class-object command whose line is in cmd_tok; its return code.
int cls_object_cmd();
// The text value of a dotted reference (without its leading period), or null.
const char *cls_ref_text(const char *ref);
