// The list command (list, flist): reads its options into ListOptions, sorts
// the columns into the main set and the constants set, accumulates the
// summary rows, computes the column widths and hands each set to the table
// layout (list_table.h) or the display layout (list_display.h).
//
// Every observation loop runs over the in range (or by-group) and the if
// condition of the parse record, and stops with out_break.
//
// Needs: the parse record and option readers, the dataset store and value
// labels, number and value-label formatting, the output primitives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ParseRecord;
struct ValueLabel;

constexpr int LIST_SEPBY_MAX = 10;
constexpr int LIST_ABBREV_MAX = 129;
constexpr int LIST_LINESIZE_MIN = 30;
constexpr int LIST_LINESIZE_MAX = 255;
constexpr int LIST_COUNT_OPTION_MAX = 100000;
constexpr int LIST_STRING_CAP_LIMIT = 2045;
constexpr int LIST_AREAS_MAX = 3;

struct ListOptions {
    int32_t separator;
    int32_t string_max;
    int32_t abbreviate;
    int32_t header_every;
    int32_t linesize;
    int32_t alloc2;
    int32_t labvar;
    bool show_labels;
    bool show_obs;
    bool dotz;
    bool header;
    bool divider;
    bool clean;
    bool compress;
    bool subvarname;
    bool absolute;
    bool debug;
    bool want_sum, want_mean, want_n;
    bool any_summary;
    bool textheader;
    int32_t layout;
    int32_t obs_width;
    int32_t sepby_count;
    int32_t sepby_vars[LIST_SEPBY_MAX];
};

struct ListColumn {
    int32_t width;
    bool capped;
    const ValueLabel *value_label;
};

// One accumulator per summary-marked column.
struct ListSummaryAcc {
    double sum;
    int32_t count;
};

// Summary mark bits per column.
constexpr uint8_t LIST_MARK_MEAN = 1;
constexpr uint8_t LIST_MARK_SUM = 2;
constexpr uint8_t LIST_MARK_N = 4;

struct ListColumnSet {
    std::vector<int32_t> vars;          // the columns' variable numbers
    int32_t ncols;
    std::vector<uint8_t> summary_marks;  // empty: no marks
    std::vector<ListSummaryAcc> summary_acc;  // per column (unmarked unused)
    int32_t lead_width;
    bool single_row;
    bool number_rows;
    std::vector<ListColumn> columns;
    int32_t name_lines;                  // label lines including the equation line
    std::vector<std::vector<std::string>> labels;
    std::vector<std::string> heads;      // heads of operated columns (2.grp, L.x); empty: names
};

// The command entry: mode 0 list, 1 flist (fast on by default).
int list_cmd(int mode);

int list_summary_option(ParseRecord *rec, const char *name, int minabbrev,
                        uint8_t mark, ListColumnSet *main_set, ListOptions *o);
int list_find_constants(ParseRecord *rec, ListColumnSet *main_set,
                        ListColumnSet *constants);
int list_run(ParseRecord *rec, ListOptions *o, ListColumnSet *main_set,
             ListColumnSet *constants);
int list_check_constants(ParseRecord *rec, ListColumnSet *constants);
int list_column_widths(ParseRecord *rec, ListOptions *o, ListColumnSet *set);
int list_compress_widths(ParseRecord *rec, ListOptions *o, ListColumnSet *set);
int list_rewrap_names(ParseRecord *rec, ListColumnSet *set, bool subvarname);

// Selected observations: first and last of the range and the if test.
int list_first_obs(const ParseRecord *rec);
int list_last_obs(const ParseRecord *rec);
bool list_obs_selected(ParseRecord *rec, int obs);
// One step of an observation loop: polls; nonzero (out_break) to stop.
int list_poll();
// The header text of a column for header line l (1-based) at target h.
std::string list_name_text(const ListColumnSet *set, int col, int line, int h,
                           bool subvarname);
