// clist: observations in plain columns without rules, or one block per
// observation (the display layout) when the columns would not fit the
// line. By is allowed; each group lists its own rows.
//
// Needs: the standard parse and options, the listing helpers of decode_cmd.h
// (value labels, number width, heading), cells, formats, value labels.
#pragma once

int clist_cmd(int mode);
