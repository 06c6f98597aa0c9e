// matrix cat X = A , B \ C ...: joins plain matrices side by side (",")
// and one below another ("\"), an operand followed by "'" transposed. A
// block row starts with the first operand after "\" and may be filled
// across by more operands of its height until it is as wide as the first
// block row. Row names come from the first operand of every block row,
// column names from the operands of the first block row.
//
// A join whose last block row ends narrower than the first would leave
// cells that no operand set, so it is refused (503). X is replaced only
// when the join succeeded.
//
// Needs: the matrix store and stripes, matsize, the command tokenizer.
#pragma once

int matrix_cat_cmd();
