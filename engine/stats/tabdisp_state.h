// The state that tabdisp's parsing and layout share: the classification and
// cell variables with their distinct values, the widths in force, and the
// texts of values and cells.
//
// Needs: the dataset store, labels, number formats.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

struct ValueLabel;

// Classification slots, then the cell variables.
constexpr int TD_ROW = 0, TD_COL = 1, TD_SUPER = 2, TD_BY = 3, TD_NBY = 4, TD_NCLASS = 7;
constexpr int TD_MAX_CELLS = 5;

struct TabdispClass {
    std::vector<int> values;  // first selected observation of each value, in order
    int var = 0;
    const ValueLabel *labels = nullptr;
    std::string format;
    bool is_str = false, is_strl = false;
    int count() const { return static_cast<int>(values.size()); }
};

struct TabdispText {
    std::string text;
    bool literal = true;  // not from a numeric display format
    bool blank = true;
};

using TabdispLevel = std::array<int, TD_NCLASS>;

struct TabdispState {
    std::vector<int> sel;  // selected observations, in order
    int stubwidth = 9, cellwidth = 10, csepwidth = 1, scsepwidth = 2;
    int ncell = 0, nby = 0;
    int colwidth = 0, rowwidth = 0, cellmax = 0, rightwidth = 0;
    bool center = false, totals = false, missing = false, concise = false, left = false, dotz = false;
    bool cw_default = true, sw_default = true, csep_default = true, scsep_default = true;
    TabdispClass cls[TD_NCLASS];
    TabdispClass cell[TD_MAX_CELLS];
    std::string format_opt;
    // First selected observation of each combination of classification
    // value indexes (unused slots hold 0).
    std::map<TabdispLevel, int> first_obs;
};

TabdispText tabdisp_value_text(const TabdispState &st, bool class_value, const TabdispClass &c, int obs);
// The text shown for a classification value ("Total", "." or ".z" for the
// total value).
std::string tabdisp_display_text(const TabdispState &st, const TabdispClass &c, int obs, bool *literal);
// Observation of the cell at the level, 0 when none.
int tabdisp_find_cell(const TabdispState &st, const TabdispLevel &level);
// The text of cell variable k at the level (blank: "." with missing for a
// numeric variable, else empty; literal).
TabdispText tabdisp_cell_text(const TabdispState &st, const TabdispLevel &level, int k);
int tabdisp_text_width(const std::string &t);

// Layout and printing (tabdisp_layout.cpp).
int tabdisp_layout(TabdispState *st, int nvars);
