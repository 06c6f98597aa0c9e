// The matrix command: reads the subcommand word, matches it against a fixed
// table in order (each row with its own minimum abbreviation, case
// sensitive; "cat" whole), and runs the subcommand; a line whose second
// token is "=" or "[" is a definition. Words the table does not know go,
// with the rest of the line, to the ado-file `_matrix_cmds` (so does list
// from version 11 on).
//
// This file holds the dispatch, definitions, subscripted assignment,
// rename, drop and dir; the listing, the name subcommands and ereturn post
// live beside it (matrix_list.cpp, matrix_names_cmd.cpp, ereturn_post.cpp).
//
// Needs: the matrix store and stripes, the expression compiler and the
// matrix values of expressions, the command tokenizer and parse record.
#pragma once

// A matrix reference: a store letter (m plain, r r(), e e(), R return())
// and a name.
struct MatrixRef {
    char store = 'm';
    char name[129] = {};
};

int matrix_cmd_entry(int mode);
int matrix_cmd();
// "name", "r(name)", "e(name)" or "return(name)" into buf.
constexpr int MATRIX_REF_TEXT_SIZE = 140;
const char *matrix_ref_text(char *buf, const MatrixRef *ref);
// mode 0 plain only, 1 any store, 2 a store the running program may write.
int parse_matrix_ref(MatrixRef *out, int mode);
int err_matrix_ref_not_found(const MatrixRef *ref);

// Subcommands defined elsewhere.
int matrix_list();
int matrix_names_cmd(bool equations_only, bool columns);
int matrix_prefix_cmd(bool columns);
int ereturn_post_cmd();
int ereturn_repost_cmd();
