// Reading fixed-column text records, shared by infix and by infile with a
// dictionary: the record reader of a text file (lines or fixed-length
// records, EBCDIC on request), the column specification those commands fill,
// and the reading pass that cuts each group of records into fields and
// appends one observation per group.
//
// A line longer than the record buffer is reported (611) and ends the input;
// a field is never copied past its buffer. The dictionary parsers read their
// lines through the same reader, so data may follow a dictionary in its
// file.
//
// Needs: the dataset store, value labels, the parse record (in range and if
// condition), the output primitives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ParseRecord;
struct ValueLabel;

constexpr int RAW_BLOCK_SIZE = 524287;
// A record longer than this is refused.
constexpr int RAW_RECORD_MAX = 524277;
// Text kept of a field of free width.
constexpr int RAW_FREE_FIELD_MAX = 100000;
constexpr int RAW_LINE_MAX = 32000;
constexpr int RAW_COLUMN_MAX = 524287;
constexpr int RAW_LRECL_MAX = 524285;
constexpr int32_t RAW_OBS_LAST = 2147483620;

struct RawReader {
    int fd = -1;
    std::vector<char> block;
    int count = 0;
    int next = 0;
    int pushed = -2;
    bool closed = true;
    std::vector<char> record;   // NUL-terminated current record
    int record_len = 0;
    int cursor = 0;             // where a field without a column starts
    std::string path;
};

// One entry per declared variable.
struct ColumnEntry {
    char format = 'f';      // 'f' numeric, 's' trimmed string, 'S' as read
    bool ebcdic = false;
    int width = 0;          // 0: the next word or quoted string
    int decimals = 0;       // implied decimals
    int line = 1;           // record of the observation (1-based)
    int column = -1;        // 0-based; -1 where the previous field ended
    int skip = 0;
    int var = 0;
    int order = 0;          // position in the column list
};

struct ColumnSpec {
    std::vector<ColumnEntry> entries;
    bool automatic = false;
    int lrecl = 0;
    int lines = 0;          // records per observation given; 0 none
    int first_line = 0;     // records skipped at the start
    bool ebcdic = false;
    int total_lines = 1;    // records per observation
    std::vector<const ValueLabel *> labels;   // per variable, from 1
};

// Opens path for reading: 0, or the open's code (reported when noisy).
int raw_open(RawReader *r, const char *path, bool noisy);
// The same for a file name as the user gave it: tilde expanded, made
// absolute, ".raw" added when it has no extension.
int raw_open_named(RawReader *r, const std::string &name, bool noisy);
void raw_close(RawReader *r);
// 0 with a record in place, 1 at the end of input (a last line without a
// line end is not a record); 611 is reported when a line is too long.
int raw_read_record(RawReader *r, int lrecl, bool ebcdic);
// The same; with echo a line is shown in the text class.
int dct_read_line(RawReader *r, bool echo, int lrecl, bool ebcdic);

// Tokens of a column specification: from the command line (inline), or
// from the lines of a dictionary file, each line shown as it is read. A
// double-quoted string is one token and keeps its opening quote as a mark.
// An empty token with at_end set means the file ended.
struct DctTokens {
    RawReader *reader = nullptr;   // null: inline
    bool at_end = false;
    std::string line;
    size_t pos = 0;
    std::string last;
    bool pushed = false;
};
// The column-list delimiters: blank \ " ' ` @ ~ : ; , < > / ? ! | # $ % ^ & * ( ) - + = [ ] { }
extern const char DCT_DELIMS[];
// Delimiters of a file name in a dictionary header.
extern const char DCT_FILE_DELIMS[];
const std::string &dct_next_token(DctTokens *t, const char *delims);
void dct_unget(DctTokens *t);
// Drops the rest of the current line (comments).
void dct_skip_line(DctTokens *t);

// Orders the entries by line, then by their order; finds value labels.
void colspec_sort(ColumnSpec *spec);
// The group of variables first+1..K takes the type a field of width
// columns needs (byte for one column of a number, str<width> for strings).
int colspec_retype_by_width(int first, int width);
// The whole reading pass; writes the count of observations read.
int raw_read_pass(ParseRecord *rec, RawReader *r, ColumnSpec *spec);

// A field's text as a number for variable var: a number or missing code,
// else the code of the value label's text, else with automatic a new code;
// a text that gives none is noted with the variable's name and observation
// (obs 0: without them) and the value is missing. 0, or -1 when refused.
int raw_text_to_number(const char *text, double *out, const ValueLabel *vl, int var, bool automatic,
                       int obs);
// "(N observation[s] read)" in the text class.
void raw_write_count(int n);
