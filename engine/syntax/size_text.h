// Small text forms used by several commands.
#pragma once

// "%u" of n, or with the suffix g, m or k of the largest of 2^30, 2^20, 2^10
// that divides n exactly; buf must hold 12 bytes. Returns buf.
char *fmt_size_kmg(char *buf, unsigned n);
// 1 when s begins with letters, digits or "-" followed by "://".
int is_url(const char *s);
