// Building blocks of the frequency tables: which observations take part and
// with what weight, the distinct values of a variable in first-seen order,
// their display order, counts in fixed-width fields, string values in a
// field, and the title lines above a table.
//
// All work on the command's standard parse record (cmd_parse).
//
// Needs: the dataset store, the string-cell reader, labels, the weight
// rules, the output primitives and number formats.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// -1 skip (if false, a missing value without with_missing, a missing or zero
// weight), 402 / 401 bad weight, else the pending break code; *w the weight.
int tab_obs_weight(bool with_missing, int obs, double *w);

// Distinct values of one variable, kept in the order they were met, each
// with its first observation.
struct TabValues {
    int var = 0;
    bool is_string = false;
    int capacity = 0;
    std::vector<int> reps;
    std::vector<double> nums;
    std::vector<std::string> strs;
    std::unordered_map<uint64_t, int> num_index;
    std::unordered_map<std::string, int> str_index;

    void init(int v, int cap);
    int size() const { return static_cast<int>(reps.size()); }
    // Index of the value at obs, adding it when new; -134 (after the
    // message) when a new value would pass the capacity.
    int index_of(int obs);
    // Value order: k-th shown value (numbers ascending with "." before
    // ".a".."z" after every number; strings bytewise).
    std::vector<int> order_by_value() const;
    // Decreasing frequency, equal frequencies in value order.
    std::vector<int> order_by_freq(const std::vector<double> &freq) const;
};

// A count right-aligned in a width-wide field (10 or 11), with or without
// thousands separators.
void tab_count_print(int width, double x, bool commas);
// Value k of vals right-aligned in width display columns: its value label
// (vl, may be NULL) or the number in fmt, or the string.
void tab_value_print(const TabValues &vals, int k, const char *fmt, const void *vl, int width);
// Display width of the widest label text of the variable's value label, 0
// without one.
int tab_label_width(int var, bool use_label);
// The label or name of var.
std::string tab_var_title(int var);
// Header lines above the column headings (see tab_oneway / tab_twoway); the
// last line is left open after the bar.
void tab_stub_header(int var, int stub_width, const std::string &col_title, int col_width);
// Stores the rows x cols row-major array as the user's matrix name, with
// the default row and column names: 0, 950 or the store's code.
int tab_save_matrix(const char *name, const double *data, int rows, int cols);
// Display width of a UTF-8 text (bytes when it is not valid UTF-8).
int tab_text_width(const std::string &t);
