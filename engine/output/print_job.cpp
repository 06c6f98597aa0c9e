#include "engine/output/print_job.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/output/ostream.h"

namespace {

constexpr int KIND_LINE = 1;
constexpr int KIND_CLOSING = 4;
constexpr int KIND_END = 1009;
// The banner needs this much width.
constexpr int BANNER_WIDTH_MIN = 40;
// The User and Project lines pad their names to this many columns.
constexpr int NAME_FIELD = 22;

const char *const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char *const months[] = {"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December"};

// The banner's text (four lines, aligned right).
const char *const banner_lines[] = {
    "{right: _  __    _          }",
    "{right:| |/ /___| |_ _____  }",
    "{right:| ' </ -_) \\ V / _ \\ }",
    "{right:|_|\\_\\___|_|\\_/\\___/ }",
};

std::string line_text(const RenderedLine &l)
{
    return std::string(rline_text(&l), static_cast<size_t>(rline_text_len(&l)));
}

bool is_form_feed(const RenderedLine &l) { return line_text(l) == "\f"; }
bool is_command(const RenderedLine &l) { return line_text(l).compare(0, 2, ". ") == 0; }

int collect_line(void *user, RenderedLine *line, int code)
{
    auto *job = static_cast<PrintJob *>(user);
    if (line != nullptr && (code == OSTREAM_LINE || code == OSTREAM_PARTIAL))
        job->rendered.push_back(*line);
    return 0;
}

// Renders tagl text through the job's stream: its lines.
std::vector<RenderedLine> render(PrintJob *job, const std::string &tagl)
{
    job->rendered.clear();
    ostream_write_tagl(job->stream, tagl.c_str(), static_cast<int>(tagl.size()));
    ostream_flush(job->stream);
    std::vector<RenderedLine> out;
    out.swap(job->rendered);
    return out;
}

bool cancelled(const PrintJob *job) { return job->state == PRINTJOB_CANCELLED; }

void cancel(PrintJob *job)
{
    if (cancelled(job))
        return;
    job->state = PRINTJOB_CANCELLED;
    job->callback(job->user, nullptr, PRINT_CLOSED);
}

// Calls the client; false (and the job cancelled) on a cancel.
bool call(PrintJob *job, const RenderedLine *line, int code)
{
    if (cancelled(job))
        return false;
    if (job->callback(job->user, line, code) == PRINTJOB_CANCEL) {
        cancel(job);
        return false;
    }
    return true;
}

std::string dated_line(const PrintJob *job, bool with_title)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const char *weekday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? weekdays[tm.tm_wday] : "";
    const char *month = tm.tm_mon >= 0 && tm.tm_mon < 12 ? months[tm.tm_mon] : "Illegal month";
    char buf[256];
    if (with_title)
        std::snprintf(buf, sizeof buf, "%s  %s %s %i %02i:%02i:%02i %i   Page %i\n",
                      job->title.c_str(), weekday, month, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec, tm.tm_year + 1900, job->page_counter + 1);
    else
        std::snprintf(buf, sizeof buf, "%s %s %i %02i:%02i:%02i %i   Page %i\n", weekday, month,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900,
                      job->page_counter + 1);
    return buf;
}

bool fits(const PrintJob *job, const std::string &line)
{
    return static_cast<int>(line.size()) - 1 <= job->width;
}

bool send_rendered(PrintJob *job, const std::string &tagl, int code)
{
    for (const RenderedLine &l : render(job, tagl))
        if (!call(job, &l, code))
            return false;
    return true;
}

void write_header(PrintJob *job)
{
    if (job->state == PRINTJOB_STARTED) {
        job->state = PRINTJOB_PAGE;
        if (!call(job, nullptr, PRINT_DOC_BEGIN))
            return;
    }
    if (job->page_length != 0) {
        std::string line;
        if (!job->title.empty() && job->title.size() < PRINTJOB_NAME_MAX)
            line = dated_line(job, true);
        if (line.empty() || !fits(job, line))
            line = dated_line(job, false);
        if (!fits(job, line)) {
            line = "Page " + std::to_string(job->page_counter + 1) + "\n";
            if (!fits(job, line))
                line = "\n";
        }
        job->state = PRINTJOB_HEADED;
        if (!send_rendered(job, line, PRINT_HEADER))
            return;
    }
    job->page_counter += 1;
    if (job->page_counter != 1 || job->width <= BANNER_WIDTH_MIN || !job->banner)
        return;
    for (const char *b : banner_lines)
        if (!send_rendered(job, std::string(b) + "\n", PRINT_LINE))
            return;
    if (!send_rendered(job, "\n", PRINT_LINE))
        return;
    const struct {
        const std::string *name;
        const char *label;
    } names[] = {{&job->user_name, "    User: "}, {&job->project, " Project: "}};
    for (const auto &n : names) {
        if (n.name->empty() || static_cast<int>(n.name->size()) + 10 >= job->width)
            continue;
        int pad = NAME_FIELD - static_cast<int>(n.name->size());
        if (pad < 0)
            pad = 0;
        const std::string tagl = "{right:" + std::string(n.label) + *n.name + "{space " +
                                 std::to_string(pad) + "}}\n";
        if (!send_rendered(job, tagl, PRINT_LINE))
            return;
    }
}

bool new_page(PrintJob *job)
{
    if (!call(job, nullptr, PRINT_NEW_PAGE))
        return false;
    job->lines_on_page = 0;
    job->state = PRINTJOB_PAGE;
    return true;
}

void print_line(PrintJob *job, const RenderedLine &line)
{
    if (cancelled(job))
        return;
    if (is_form_feed(line)) {
        if (!new_page(job))
            return;
        write_header(job);
    } else if (job->lines_on_page == 0) {
        write_header(job);
    }
    if (cancelled(job))
        return;
    if (is_command(line)) {
        if (job->numbering >= 4 &&
            !send_rendered(job, "{txt}" + std::to_string(job->command_counter) + "\n",
                           PRINT_NUMBER))
            return;
        job->command_counter += 1;
    }
    if (!call(job, &line, PRINT_LINE))
        return;
    job->lines_on_page += 1;
}

void print_range(PrintJob *job, size_t from, size_t to)
{
    for (size_t i = from; i < to && !cancelled(job); ++i)
        print_line(job, job->held[i]);
}

// Breaks the page among the held lines: before a command, else after the
// last empty line, else after them all.
void break_held(PrintJob *job)
{
    const size_t n = job->held.size();
    size_t cut = n;
    for (size_t i = 0; i < n && cut == n; ++i)
        if (is_command(job->held[i]))
            cut = i;
    if (cut == n) {
        for (size_t i = n; i-- > 0;)
            if (line_text(job->held[i]).empty()) {
                cut = i + 1;
                break;
            }
    }
    print_range(job, 0, cut);
    if (new_page(job))
        print_range(job, cut, n);
    job->held.clear();
}

}  // namespace

PrintJob *printjob_begin(PrintCallback callback, void *user, bool banner)
{
    auto *job = new PrintJob;
    job->stream = ostream_new(0);
    if (job->stream == nullptr) {
        delete job;
        return nullptr;
    }
    ostream_set_line_callback(job->stream, collect_line, job);
    job->callback = callback;
    job->user = user;
    job->banner = banner;
    if (callback(user, nullptr, PRINT_ASK_BEGIN) == PRINTJOB_CANCEL) {
        job->state = PRINTJOB_CANCELLED;
        return job;
    }
    const int length = callback(user, nullptr, PRINT_ASK_PAGE_LENGTH);
    job->page_length = length >= PRINTJOB_PAGE_MIN ? length : 0;
    const int width = callback(user, nullptr, PRINT_ASK_WIDTH);
    job->width = width >= PRINTJOB_WIDTH_MIN && width <= PRINTJOB_WIDTH_MAX ? width
                                                                             : PRINTJOB_WIDTH_DEFAULT;
    ostream_set_width(job->stream, job->width);
    job->numbering = callback(user, nullptr, PRINT_ASK_NUMBERING);
    job->client_value = callback(user, nullptr, PRINT_ASK_VALUE);
    job->state = PRINTJOB_STARTED;
    return job;
}

void printjob_free(PrintJob *job)
{
    if (job == nullptr)
        return;
    ostream_close(job->stream);
    delete job;
}

int printjob_line(PrintJob *job, const RenderedLine *line, int kind)
{
    if (job == nullptr || cancelled(job))
        return 0;
    if (kind == KIND_CLOSING || kind == KIND_END) {
        print_range(job, 0, job->held.size());
        job->held.clear();
        printjob_finish(job);
        if (!cancelled(job))
            job->callback(job->user, nullptr, PRINT_CLOSED);
        return 0;
    }
    if (kind != KIND_LINE || line == nullptr)
        return 0;
    const bool near_end =
        job->page_length != 0 && job->lines_on_page >= job->page_length - PRINTJOB_LOOKAHEAD;
    if (!near_end) {
        print_line(job, *line);
    } else if (is_form_feed(*line)) {
        break_held(job);
        print_line(job, *line);
    } else {
        job->held.push_back(*line);
        if (static_cast<int>(job->held.size()) >= PRINTJOB_LOOKAHEAD)
            break_held(job);
    }
    return 0;
}

void printjob_finish(PrintJob *job)
{
    switch (job->state) {
    case PRINTJOB_CREATED:
    case PRINTJOB_CANCELLED:
        job->state = PRINTJOB_CANCELLED;
        return;
    case PRINTJOB_STARTED:
        job->state = PRINTJOB_FINISHED;
        return;
    case PRINTJOB_HEADED:
        if (!call(job, nullptr, PRINT_NEW_PAGE))
            return;
        [[fallthrough]];
    case PRINTJOB_PAGE:
        if (!call(job, nullptr, PRINT_DOC_END))
            return;
        job->state = PRINTJOB_FINISHED;
        return;
    default:
        return;
    }
}
