// The list command's display layout: each observation as a boxed block,
// drawn by a small program of codes compiled once per column set from
// character pictures of the block's lines.
//
// Needs: list_cmd.h records, the cell texts of list_table.h, the output
// primitives.
#pragma once
#include <cstdint>

struct ParseRecord;
struct ListOptions;
struct ListColumnSet;

constexpr int LIST_BLOCK_MAX = 255;

struct ListPicture {
    int32_t lead_width;
    int32_t width;
    char above[LIST_BLOCK_MAX + 1];
    char line[LIST_BLOCK_MAX + 1];
};

struct ListDisplayProgram {
    int32_t *codes;
    int32_t fill;
    int32_t capacity;
};

int list_display_layout(ParseRecord *rec, ListOptions *o, ListColumnSet *set);
int list_dipgm_build(ListOptions *o, ListColumnSet *set, ListDisplayProgram *row,
                     ListDisplayProgram *header);
int list_pack_line(const ListColumnSet *set, int first, int lead_width, int linesize,
                   int *natural_width);
void list_picture_frame(ListPicture *p, int kind);
void list_picture_cells(ListPicture *p, const ListColumnSet *set, int first, int end,
                        int natural_width);
void list_picture_merge(ListPicture *p);
int list_picture_compile(ListDisplayProgram *prog, ListPicture *p, int kind, int line,
                         bool more);
int list_dipgm_run(ParseRecord *rec, ListDisplayProgram *prog, ListOptions *o,
                   ListColumnSet *set, int obs);
