// gettoken: splits the first token off a macro's text into local (or global)
// macros.
//
//   gettoken emname1 [emname2] : emname3 [, parse("pchars") quotes
//            qed(lmacname) match(lmacname) bind bindcurly]
//
// emname is a name or "(local) name" / "(global) name". The token is read
// with the parse characters as delimiters (blank alone by default); target 2
// gets the unread rest unchanged. With match() a token that opens a
// parenthesis takes the whole balanced group (132 when unbalanced).
//
// The copy of the source that the tokenizer reads stays alive until the next
// gettoken, since `cmd_tok` is left pointing into it.
//
// Needs: the tokenizer, the macro store and scratch stack, name checks, the
// common parse entry and option readers, the error routines.
#pragma once

// Dispatcher handler of gettoken.
int gettoken_cmd(int mode);
