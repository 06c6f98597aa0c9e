// The results stream's sink on a terminal: rendered lines go to the screen
// through the terminal's buffered writer (line-drawing characters as ASCII),
// and a full page shows the --more-- prompt and waits for a key.
//
// Needs: the terminal (console/terminal.h), the results stream.
#pragma once

struct RenderedLine;

int console_sink(void *user, RenderedLine *line, int code);
// The --more-- prompt: the key pressed (a space when paging is off).
int term_more_prompt();
// The ". " prompt of a typed line, in the input rendition.
void term_prompt();
