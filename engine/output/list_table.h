// The list command's cell texts (shared by both layouts) and the table
// layout: one row per observation between {c ...} line drawing.
// Cells are built in msgbuf, padded to the column width.
//
// Needs: list_cmd.h records, value-label formatting, the output primitives.
#pragma once

struct ParseRecord;
struct ListOptions;
struct ListColumnSet;

void list_data_cell(ParseRecord *rec, ListOptions *o, ListColumnSet *set, int col, int obs);
void list_summary_cell(ParseRecord *rec, ListOptions *o, ListColumnSet *set, int col, int row);
void list_name_cell(ParseRecord *rec, ListOptions *o, ListColumnSet *set, int col, int line);
// The raw summary text (unpadded) of a row kind for column col into msgbuf.
const char *list_summary_text(ListOptions *o, ListColumnSet *set, int col, int row);
int list_table_layout(ParseRecord *rec, ListOptions *o, ListColumnSet *set);
int list_table_row(ParseRecord *rec, ListOptions *o, ListColumnSet *set, int obs);
void list_table_rule(bool clean, int lead_width, bool divider, int kind,
                     const ListColumnSet *set);
