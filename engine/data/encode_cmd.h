// encode strvar, generate(newvar) [label(name) noextend]: a long variable
// of codes with a value label mapping them back to the texts.
#pragma once

int encode_cmd(int mode);
int encode_values(int src, int dst, const char *label, bool extend);
