// Pagination of printed and translated output: the rendered lines of a
// tagl stream are cut into pages with a dated header on every page, the
// banner and the User and Project lines on the first, command numbers when
// asked, and page breaks placed before a command, after an empty line, or
// at a form feed. Nothing is drawn here: every line, page break and event
// goes to the client's callback, which may cancel the job by returning
// PRINTJOB_CANCEL.
//
// Needs: the output stream and rendered-line records, the local time.
#pragma once
#include <string>
#include <vector>

#include "engine/output/tagl_state.h"

struct OutputStream;

// Callback: (user, line or null, code) -> int; PRINTJOB_CANCEL cancels.
using PrintCallback = int (*)(void *user, const RenderedLine *line, int code);

constexpr int PRINTJOB_CANCEL = -9999;
// The lines held back near the end of a page, to choose a good break.
constexpr int PRINTJOB_LOOKAHEAD = 12;
// Shortest paged length; width range and default.
constexpr int PRINTJOB_PAGE_MIN = 13;
constexpr int PRINTJOB_WIDTH_MIN = 20;
constexpr int PRINTJOB_WIDTH_MAX = 255;
constexpr int PRINTJOB_WIDTH_DEFAULT = 79;
// Title, user and project names are kept to this many bytes.
constexpr size_t PRINTJOB_NAME_MAX = 80;

enum PrintCode : int {
    PRINT_LINE = 1,
    PRINT_ASK_PAGE_LENGTH = 1000,
    PRINT_ASK_WIDTH = 1001,
    PRINT_ASK_VALUE = 1002,
    PRINT_ASK_NUMBERING = 1003,
    PRINT_DOC_BEGIN = 1004,
    PRINT_HEADER = 1005,
    PRINT_NUMBER = 1006,
    PRINT_NEW_PAGE = 1007,
    PRINT_DOC_END = 1009,
    PRINT_ASK_BEGIN = 1010,
    PRINT_CLOSED = 1011,
};

enum PrintState : int {
    PRINTJOB_CREATED = 0,
    PRINTJOB_STARTED = 1,
    PRINTJOB_PAGE = 2,
    PRINTJOB_HEADED = 3,
    PRINTJOB_FINISHED = 4,
    PRINTJOB_CANCELLED = 5,
};

struct PrintJob {
    OutputStream *stream = nullptr;  // renders the header texts
    int state = PRINTJOB_CREATED;
    int width = PRINTJOB_WIDTH_DEFAULT;
    int page_length = 0;             // 0: no pagination
    int client_value = 0;
    int numbering = 0;               // 4 or more writes command numbers
    int command_counter = 1;
    int lines_on_page = 0;
    int page_counter = 0;
    PrintCallback callback = nullptr;
    void *user = nullptr;
    bool banner = false;
    std::string title, user_name, project;
    std::vector<RenderedLine> held;      // lines held back near a page's end
    std::vector<RenderedLine> rendered;  // what the job stream rendered
};

// Starts a job: asks the client whether to begin and for the page length,
// width and its two values. Null when no stream could be made; a job the
// client refused is returned cancelled.
PrintJob *printjob_begin(PrintCallback callback, void *user, bool banner);
void printjob_free(PrintJob *job);
// The source stream's line callback: kind 1 a rendered line; 4 and 1009 the
// end of the stream.
int printjob_line(PrintJob *job, const RenderedLine *line, int kind);
void printjob_finish(PrintJob *job);
