// Checks and measures of value labels shared by the label commands.
//
// Needs: the value labels of engine/data, the UTF-8 services of
// engine/system, the output primitives.
#pragma once

struct ValueLabel;

// 0 when x may carry a value label (an integer storable as long, or an
// extended missing value); else 198, with "may not label " x when noisy.
int vlab_value_check(double x, bool noisy);
// Longest label text in characters / display columns; 0 for NULL or empty.
int vlab_max_text_chars(const ValueLabel *vl);
int vlab_max_text_width(const ValueLabel *vl);
