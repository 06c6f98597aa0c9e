// The review buffer: the commands typed at the prompt, newest last, in one
// ring of `cmdlen` + 1 bytes, for #review and the Review window.
//
// Entries are texts each followed by a 0 byte; the byte 1 marks space that
// never held an entry and, after the newest entry, the write position.
// Writing wraps and overwrites the oldest entries. The command line buffer
// `line_buf` (engine/interp/execute.h) is allocated with the ring.
//
// Needs: the engine allocator, the interpreter's line buffer and tokenizer.
#pragma once

// Allocates line_buf ("console") and the ring ("revbuf"), both sized from
// cmdlen, and sets the first state (one entry made of a blank). *bytes_out,
// when given, receives the bytes allocated. 0 ok, 1 failed (nothing kept).
int review_init(int *bytes_out);
// Frees the ring and line_buf (line_buf goes back to the interpreter's own
// buffer).
void review_free();
// Adds a non-empty line; to_window: also show it in the Review window.
void review_add(const char *line, int to_window);
// Copies the entry k places back from the newest (0 the newest) into
// line_buf: 0 copied whole; the next byte's value when cut; the entries
// stepped over, with line_buf empty, when there are fewer than k + 1; 0 with
// line_buf empty for k < 0.
int review_get(int k);
// 1 with the entry copied into dst (size bytes), 0 when there is none.
int review_get_into(int k, char *dst, int size);
// The console program's recall: entry n into line_buf, empty when absent.
int review_recall(int n);
