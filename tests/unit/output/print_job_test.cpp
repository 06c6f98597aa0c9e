#include "engine/output/print_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/output/ostream.h"

namespace {

struct Event {
    int code;
    std::string text;
};

struct Client {
    int page_length = 0;
    int width = 79;
    int numbering = 0;
    int cancel_at = 0;  // the code at which to cancel; 0 never
    std::vector<Event> events;
};

int client_cb(void *user, const RenderedLine *line, int code)
{
    auto *c = static_cast<Client *>(user);
    switch (code) {
    case PRINT_ASK_PAGE_LENGTH: return c->page_length;
    case PRINT_ASK_WIDTH: return c->width;
    case PRINT_ASK_NUMBERING: return c->numbering;
    case PRINT_ASK_VALUE: return 0;
    default: break;
    }
    std::string text;
    if (line != nullptr)
        text.assign(rline_text(line), static_cast<size_t>(rline_text_len(line)));
    c->events.push_back({code, text});
    return code == c->cancel_at ? PRINTJOB_CANCEL : 0;
}

// Rendered-line records of plain texts, as a source stream makes them.
int keep_line(void *user, RenderedLine *line, int code)
{
    if (line != nullptr && code == OSTREAM_LINE)
        static_cast<std::vector<RenderedLine> *>(user)->push_back(*line);
    return 0;
}

std::vector<RenderedLine> lines_of(const std::vector<std::string> &texts)
{
    std::vector<RenderedLine> out;
    OutputStream *s = ostream_new(0);
    ostream_set_line_callback(s, keep_line, &out);
    for (const std::string &t : texts) {
        const std::string line = t + "\n";
        ostream_write_text(s, line.c_str(), static_cast<int>(line.size()));
    }
    ostream_flush(s);
    ostream_close(s);
    return out;
}

std::vector<Event> run(Client &c, const std::vector<std::string> &texts)
{
    PrintJob *job = printjob_begin(client_cb, &c, false);
    EXPECT_NE(job, nullptr);
    for (const RenderedLine &l : lines_of(texts))
        printjob_line(job, &l, 1);
    printjob_line(job, nullptr, 1009);
    printjob_free(job);
    return c.events;
}

int count(const std::vector<Event> &ev, int code)
{
    int n = 0;
    for (const Event &e : ev)
        n += e.code == code;
    return n;
}

TEST(PrintJob, WithoutPaginationLinesGoStraightThrough)
{
    Client c;
    const auto ev = run(c, {"one", "two"});
    EXPECT_EQ(count(ev, PRINT_HEADER), 0);
    EXPECT_EQ(count(ev, PRINT_DOC_BEGIN), 1);
    ASSERT_EQ(count(ev, PRINT_LINE), 2);
    EXPECT_EQ(ev.back().code, PRINT_CLOSED);
    EXPECT_EQ(ev[ev.size() - 2].code, PRINT_DOC_END);
}

TEST(PrintJob, PageBreaksBeforeACommandNearThePageEnd)
{
    Client c;
    c.page_length = 60;
    std::vector<std::string> texts(48, "text");
    for (int i = 0; i < 12; ++i)
        texts.push_back(i == 4 ? ". command" : "more");
    const auto ev = run(c, texts);
    // Header, 48 lines, 4 more, then the break and a new header.
    size_t brk = 0;
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i].code == PRINT_NEW_PAGE) {
            brk = i;
            break;
        }
    ASSERT_GT(brk, 0u);
    int before = 0;
    for (size_t i = 0; i < brk; ++i)
        before += ev[i].code == PRINT_LINE;
    EXPECT_EQ(before, 52);
    ASSERT_LT(brk + 2, ev.size());
    EXPECT_EQ(ev[brk + 1].code, PRINT_HEADER);
    EXPECT_NE(ev[brk + 1].text.find("Page 2"), std::string::npos) << ev[brk + 1].text;
    EXPECT_EQ(ev[brk + 2].text, ". command");
}

TEST(PrintJob, FormFeedNearTheEndBreaksAtOnce)
{
    Client c;
    c.page_length = 20;
    std::vector<std::string> texts(10, "text");
    texts.push_back("held");
    texts.push_back("\f");
    texts.push_back("after");
    const auto ev = run(c, texts);
    EXPECT_EQ(count(ev, PRINT_HEADER), 2);
    // "held" is printed on the first page, before the form feed's break.
    size_t held = 0, brk = 0;
    for (size_t i = 0; i < ev.size(); ++i) {
        if (ev[i].text == "held")
            held = i;
        if (ev[i].code == PRINT_NEW_PAGE && brk == 0)
            brk = i;
    }
    EXPECT_LT(held, brk);
}

TEST(PrintJob, NarrowPagesGetOnlyThePageNumber)
{
    Client c;
    c.page_length = 20;
    c.width = 30;
    const auto ev = run(c, {"x"});
    ASSERT_EQ(count(ev, PRINT_HEADER), 1);
    for (const Event &e : ev) {
        if (e.code == PRINT_HEADER) {
            EXPECT_EQ(e.text, "Page 1");
        }
    }
}

TEST(PrintJob, CommandNumbersFromMode4)
{
    for (int mode : {3, 4}) {
        Client c;
        c.numbering = mode;
        const auto ev = run(c, {". first", "out", ". second"});
        EXPECT_EQ(count(ev, PRINT_NUMBER), mode >= 4 ? 2 : 0) << mode;
        if (mode >= 4) {
            std::vector<std::string> numbers;
            for (const Event &e : ev)
                if (e.code == PRINT_NUMBER)
                    numbers.push_back(e.text);
            EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"}));
        }
    }
}

TEST(PrintJob, ClientCancels)
{
    Client refuses;
    refuses.cancel_at = PRINT_ASK_BEGIN;
    PrintJob *job = printjob_begin(client_cb, &refuses, false);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->state, PRINTJOB_CANCELLED);
    printjob_free(job);

    Client stops;
    stops.cancel_at = PRINT_LINE;
    const auto ev = run(stops, {"one", "two", "three"});
    EXPECT_EQ(count(ev, PRINT_LINE), 1);
    EXPECT_EQ(count(ev, PRINT_CLOSED), 1);
    EXPECT_EQ(count(ev, PRINT_DOC_END), 0);
}

}  // namespace
