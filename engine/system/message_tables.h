// The packed message pieces from which older messages are assembled.
//
// 73 pieces, numbered 0 to 72; empty pieces keep the numbering. Some are
// formats ("%s not allowed\n"). The numbered output texts (`message_text`)
// live with the output primitives (engine/interp/output_prims.h).
#pragma once
#include <cstddef>

constexpr int ERRMSG_PIECE_COUNT = 73;
// Every piece fits a buffer of this many bytes.
constexpr int ERRMSG_PIECE_SIZE = 48;

// Copies piece n (any n outside 0..72 gives piece 72, "nothing") into dst,
// which holds ERRMSG_PIECE_SIZE bytes. Returns dst.
char *errmsg_piece(char *dst, int n);
// The piece itself.
const char *errmsg_piece_text(int n);
