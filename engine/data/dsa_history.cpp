// Printing of the store history ring. See dsa_history.h.
#include "engine/data/dsa_history.h"

#include <cstdio>

#include "engine/interp/output_prims.h"
#include "engine/matrix/stored_results.h"

namespace {

struct EventText {
    int event;
    const char *text;
};

constexpr EventText EVENT_TEXTS[] = {
    {DSA_EV_HIST_ON, "hist_on"},        {DSA_EV_HIST_OFF, "hist_off"},
    {DSA_EV_INIT, "init"},              {DSA_EV_START, "start begins"},
    {DSA_EV_START_OK, "start successful"}, {DSA_EV_NOISY, "dsa reset noisy"},
    {DSA_EV_DROP_OPEN, "drop open"},    {DSA_EV_DROP, "drop"},
    {DSA_EV_DROP_CLOSE, "drop close"},  {DSA_EV_TRUNCATE_S, "truncate S"},
    {DSA_EV_ADD_S_UPTO, "Add S up to"}, {DSA_EV_ADD_S_NECS, "Add S necs"},
    {DSA_EV_ADD_S_DES, "Add S des"},    {DSA_EV_ADJ_WIDTH, "adj width"},
    {DSA_EV_ADJ_S, "adj S"},            {DSA_EV_SHUTDOWN, "shutdown"},
};

constexpr int LINE_SIZE = 160;

int summary_line(const char *label, int a, int b) {
    char line[LINE_SIZE];
    long long sum = static_cast<long long>(a) + b;
    std::snprintf(line, sizeof line, "%s%d  %d  %lld\n", label, a, b, sum);
    return out_text(line);
}

}  // namespace

void dsa_hist_add(DsaStore *s, int event, int value) { dsa_hist_log(s, event, value); }

const char *dsa_hist_event_text(int event, char *buf, int size) {
    for (const EventText &e : EVENT_TEXTS)
        if (e.event == event) return e.text;
    std::snprintf(buf, static_cast<size_t>(size), "other%d", event);
    return buf;
}

int dsa_hist_entry_print(const HistEntry *e) {
    char word[24];
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "    %d. %s %d (S=%d _No_=%d w=%d l=%d)\n", e->seq,
                  dsa_hist_event_text(e->event, word, sizeof word), e->value, e->S, e->No, e->w,
                  e->l);
    return out_text(line);
}

int dsa_hist_summary(const DsaStore *s, bool post) {
    if (summary_line("    success repart (wider, longer, total) = ", s->n_repart_wider_s,
                     s->n_repart_longer_s) ||
        summary_line("    fail    repart (wider, longer, total) = ", s->n_repart_wider_f,
                     s->n_repart_longer_f) ||
        summary_line("    success adjS   (incr,  decr,   total) = ", s->n_adjS_incr_s,
                     s->n_adjS_decr_s) ||
        summary_line("    fail    adjS   (incr,  decr,   total) = ", s->n_adjS_incr_f,
                     s->n_adjS_decr_f))
        return out_break;
    if (post) {
        const struct {
            const char *name;
            int value;
        } counters[] = {
            {"repart_wider_s", s->n_repart_wider_s}, {"repart_longer_s", s->n_repart_longer_s},
            {"repart_wider_f", s->n_repart_wider_f}, {"repart_longer_f", s->n_repart_longer_f},
            {"adjS_incr_s", s->n_adjS_incr_s},       {"adjS_decr_s", s->n_adjS_decr_s},
            {"adjS_incr_f", s->n_adjS_incr_f},       {"adjS_decr_f", s->n_adjS_decr_f},
        };
        for (const auto &c : counters)
            rresult_set_scalar(c.name, static_cast<double>(static_cast<uint32_t>(c.value)), 0);
    }
    return out_break;
}

int dsa_hist_print(const DsaStore *s, bool detail, bool post) {
    if (out_newline() || out_text("  history, summary:\n") || dsa_hist_summary(s, post))
        return out_break;
    if (!detail) return out_break;
    if (out_newline() || out_text("  history, detail:\n")) return out_break;
    // The oldest used slot is the first one at or after hist_next.
    int k = s->hist_next;
    int left = DSA_HIST_SLOTS;
    while (left > 0 && s->history[k].event == 0) {
        k = (k + 1) % DSA_HIST_SLOTS;
        left--;
    }
    for (; left > 0; left--) {
        if (dsa_hist_entry_print(&s->history[k])) return out_break;
        k = (k + 1) % DSA_HIST_SLOTS;
        if (k == s->hist_next) break;
    }
    return out_break;
}
