// The notes command: numbered notes of the dataset (owner "_dta") and of its
// variables, kept as the characteristics note1, note2, ... with their count
// in note0 (the highest number in use; dropped notes leave gaps).
//
//   notes [owner]: text          add a note (no owner: _dta)
//   notes [list] [owners]        list notes
//   notes drop owners [in #[/#]] drop notes
//   notes replace owner in # : text
//   notes renumber owner         close the gaps that drops left
//
// Needs: the characteristics store, variable lookup, the output primitives.
#pragma once

// Next free note number of owner after the ones in use, or 0 when owner
// holds CHAR_NOTES_MAX notes already.
int notes_next_number(const char *owner);
// Appends text as owner's next note: 0, 912 (too many notes) or char_set's
// code.
int notes_add(const char *owner, const char *text);

// The notes command (dispatcher handler).
int notes_cmd(int mode);
