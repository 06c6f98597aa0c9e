// What the interpreter asks of the class system: running a class-object
// command (a command word such as .obj.method) and the text of a dotted
// reference (`.obj.key' and macval(.ref)).
//
// Object commands are not built yet and stay unrecognized commands. A
// reference that walks global objects (class_objects.h) to a double member
// has that number's text; any other reference has none.
#pragma once

// Runs the class-object command whose line is in cmd_tok; its return code.
int cls_object_cmd();
// The text value of a dotted reference (without its leading period), or null.
const char *cls_ref_text(const char *ref);
