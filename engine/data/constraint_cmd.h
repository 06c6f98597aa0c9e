// constraint: a numbered set (1 to CONSTRAINT_MAX) of linear-constraint
// texts kept for estimation commands, which work out what they mean. Each
// text is a pool object of kind POOL_CONSTRAINT named by its number, the
// payload the text and its NUL.
//
// Needs: the pool, the integer-list parser, stored results, the tokenizer.
#pragma once

constexpr int CONSTRAINT_MAX = 1999;

int constraint_cmd(int mode);
// The text of constraint n, or null when it is not defined.
const char *constraint_text(int n);
