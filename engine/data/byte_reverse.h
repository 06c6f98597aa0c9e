// Byte order of stored values: one value's bytes reversed in place.
#pragma once

// Reverses len bytes in place.
void byte_reverse(void *p, int len);
