// Memory settings of the dataset store, their checks and the store's
// explanatory texts. See dsa_memory.h.
#include "engine/data/dsa_memory.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/data/dsa_growth.h"
#include "engine/data/fsa_map.h"
#include "engine/data/strl.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/output/number_format.h"
#include "engine/syntax/size_text.h"

namespace {

// Writes tagl lines in the error class, each ending a line of the source
// text; the class comes back afterwards.
struct ErrorText {
    uint8_t saved;
    explicit ErrorText(uint8_t cls = OUT_ERROR) : saved(out_class) { out_class = cls; }
    ~ErrorText() { out_class = saved; }
    ErrorText(const ErrorText &) = delete;
    ErrorText &operator=(const ErrorText &) = delete;
};

void line(const char *text) {
    out_tagl(text);
    out_tagl("\n");
}

void lines(std::initializer_list<const char *> texts) {
    for (const char *t : texts) line(t);
}

// An amount of bytes, by fmt_size_kmg.
void amount(uint32_t n) {
    char buf[16];
    out_tagl(fmt_size_kmg(buf, n));
}

void amount_line(uint32_t n) {
    amount(n);
    out_tagl("\n");
}

// A text check of dsa_validate_tuning.
int tuning_fail(DsaStore *s, const char *text) {
    if (s->noisy) {
        ErrorText e;
        out_text(text);
        out_newline();
    }
    return 198;
}

int check_table_policy(DsaStore *s, const char *what, uint32_t min, uint32_t init, uint32_t max,
                       uint32_t incr, uint32_t decr) {
    char text[128];
    if (!(1 <= min && min < max)) {
        std::snprintf(text, sizeof text, "0 <= %s_min <= %s_max required", what, what);
        return tuning_fail(s, text);
    }
    if (!(min <= init && init <= max)) {
        std::snprintf(text, sizeof text, "%s_min <= %s_init <= %s_max required", what, what, what);
        return tuning_fail(s, text);
    }
    if (!(1 <= incr && incr < max - min)) {
        std::snprintf(text, sizeof text, "1 <= %s_incr_amt <= %s_max-%s-min) required", what, what,
                      what);
        return tuning_fail(s, text);
    }
    if (decr < 1) {
        std::snprintf(text, sizeof text, "%s_decr_threshold > 1 required", what);
        return tuning_fail(s, text);
    }
    return 0;
}

// Segments above count S go back, and the segment table shrinks quietly.
void release_down_to(DsaStore *s, uint32_t S) {
    if (S < 1) S = 1;
    if (s->S > S) {
        s->n_adjS_decr_s++;
        while (s->S > S) {
            s->S--;
            dsa_seg_bytes -= s->segment_size;
        }
    }
    bool noisy = dsa_set_noisy(s, false);
    dsa_resize_segtab(s, 0);
    dsa_set_noisy(s, noisy);
}

bool holds_data(const DsaStore *s) { return s->No != 0 || s->lrec != 0; }

// The map follows a settings change; a failure is fatal for the store.
int map_follows(DsaStore *s, int rc, int subcode) {
    if (fsa_update(s) == 0) return rc;
    return dsa_lost_track(s, subcode);
}

}  // namespace

int dsa_set_min_memory(DsaStore *s, uint32_t bytes) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (holds_data(s)) return s->noisy ? error(4) : 4;
    uint32_t S_min = 1;
    int rc = dsa_validate_memory(s, &S_min, nullptr, bytes, dsa_max_memory, s->segment_size);
    if (rc) return rc;
    if (bytes == 0) {
        s->memory_min = 0;
        s->memory_min_S = 1;
        dsa_hist_log(s, DSA_EV_TRUNCATE_S, 1);
        release_down_to(s, 1);
        return map_follows(s, 0, 1);
    }
    if (S_min < s->S) {
        s->memory_min = bytes;
        s->memory_min_S = S_min;
        dsa_hist_log(s, DSA_EV_TRUNCATE_S, static_cast<int>(S_min));
        release_down_to(s, S_min);
    } else if (S_min > s->S) {
        uint32_t old_min = s->memory_min, old_min_S = s->memory_min_S, old_S = s->S;
        s->downsize_pending = 0;
        s->memory_min = bytes;
        s->memory_min_S = S_min;
        rc = dsa_add_segments(s, S_min);
        if (rc) {
            while (s->S > old_S) {
                s->S--;
                dsa_seg_bytes -= s->segment_size;
            }
            s->n_adjS_incr_f++;
            if (s->noisy) {
                ErrorText e;
                line("{bf:min_memory} not reset");
            }
            s->memory_min = old_min;
            s->memory_min_S = old_min_S;
            return map_follows(s, rc, 1);
        }
        s->n_adjS_incr_s++;
    } else {
        s->memory_min = bytes;
        s->memory_min_S = S_min;
    }
    dsa_hist_log(s, DSA_EV_MIN_MEMORY, static_cast<int>(bytes));
    return map_follows(s, 0, 1);
}

int dsa_set_max_memory(DsaStore *s, uint32_t bytes) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (holds_data(s)) return s->noisy ? error(4) : 4;
    if (s->preallocate && bytes && bytes <= s->segment_size) bytes = 1;
    uint32_t S_max = 0;
    int rc = dsa_validate_memory(s, nullptr, &S_max, s->memory_min, bytes, s->segment_size);
    if (rc) return rc;
    if (bytes) {
        dsa_max_memory = 0;
        s->memory_max_S = 0;
        dsa_hist_log(s, DSA_EV_TRUNCATE_S, static_cast<int>(S_max));
        release_down_to(s, S_max);
        dsa_max_memory = bytes;
        s->memory_max_S = S_max;
        dsa_hist_log(s, DSA_EV_MAX_MEMORY, static_cast<int>(bytes));
    } else {
        dsa_max_memory = 0;
        s->memory_max_S = 0;
        dsa_hist_log(s, DSA_EV_TRUNCATE_S, static_cast<int>(s->memory_min_S));
        release_down_to(s, s->memory_min_S);
    }
    return map_follows(s, 0, 2);
}

int dsa_set_segmentsize(DsaStore *s, uint32_t bytes) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (bytes > DSA_SEGSIZE_REFUSE) {
        ErrorText e;
        line("{bf:set} {bf:segmentsize} > 3g not allowed");
        return 198;
    }
    // The restart would lose the data.
    if (holds_data(s)) return s->noisy ? error(4) : 4;
    int rc = dsa_validate_memory(s, nullptr, nullptr, s->memory_min, dsa_max_memory, bytes);
    if (rc) return rc;
    dsa_shutdown(s);
    uint32_t old_size = s->segsize_suggested;
    s->segsize_suggested = bytes;
    bool noisy = dsa_set_noisy(s, false);
    int first = dsa_restart(s);
    if (first == 0) {
        dsa_set_noisy(s, noisy);
        return 0;
    }
    s->segsize_suggested = old_size;
    if (dsa_restart(s) == 0) {
        dsa_set_noisy(s, noisy);
        return first;
    }
    s->segsize_suggested = s->segsize_min;
    s->memory_min = 0;
    s->memory_min_S = 1;
    dsa_set_noisy(s, noisy);
    bool limping = dsa_restart(s) == 0;
    ErrorText e;
    line("{p 0 4 2}");
    line(limping ? "that went badly, but Kelvo is limping along{break}"
                 : "YOU MUST -{bf:exit}- KELVO NOW{break}");
    char text[64];
    std::snprintf(text, sizeof text, "{bf:segmentsize}=%d", static_cast<int>(s->segsize_min));
    lines({"Kelvo attempted to set what you suggested but that was",
           "not possible for the reasons given above.", "Kelvo restored the previous settings but",
           "the operating system then refused to provide the memory",
           "it had previously allocated to Kelvo.", "Kelvo then requested its minimum settings, namely",
           text, "and {bf:min_memory}=0.", limping ? "That worked!" : "The operating system refused again.",
           "{p_end}"});
    out_newline();
    line("{p 4 4 2}");
    if (limping)
        lines({"Kelvo is healthy, but the {bf:segmentsize} setting is",
               "hardly optimal.  You should -{bf:exit}- Kelvo and", "launch Kelvo again."});
    else
        lines({"DO NOT ATTEMPT TO CONTINUE TO USE THIS INSTANCE OF KELVO.",
               "We do not know why your operating system refused to",
               "provide memory that it previously provided.  At the",
               "last step, Kelvo did not ask for much."});
    line("{p_end}");
    return 913;
}

int dsa_check_segsize(DsaStore *s, uint32_t size) {
    if (size >= DSA_SEGSIZE_LOW && size <= DSA_SEGSIZE_HIGH) return 0;
    if (!s->noisy) return 198;
    ErrorText e;
    if (size < DSA_SEGSIZE_LOW) {
        out_tagl("{bf:segmentsize} >= ");
        amount(DSA_SEGSIZE_LOW);
        out_tagl(" required\n");
    } else {
        out_tagl("{bf:segmentsize} <= ");
        amount(DSA_SEGSIZE_HIGH);
        out_tagl(" required\n");
    }
    if (s->state == DSA_RUNNING) {
        lines({"{p 4 4 2}", "Kelvo allocates memory for storing your data in units of",
               "{bf:segmentsize}; see help {help memory}.",
               "You just attempted to set {bf:segmentsize} to"});
        amount(size);
        lines({".", "This version of Kelvo requires that {bf:segmentsize}", "be between"});
        amount(DSA_SEGSIZE_LOW);
        line(" and");
        amount(DSA_SEGSIZE_HIGH);
        lines({", inclusive.", "The current value of {bf:segmentsize} is"});
        amount(s->segment_size);
        line(" and the recommended value is");
        amount(s->segsize_suggested);
        lines({".", "{p_end}"});
    }
    return 198;
}

int dsa_validate_memory(DsaStore *s, uint32_t *S_min_out, uint32_t *S_max_out, uint32_t min,
                        uint32_t max, uint32_t seg_size) {
    int rc = dsa_check_segsize(s, seg_size);
    if (rc) return rc;
    if (min && max && max < min) {
        if (s->noisy) {
            ErrorText e;
            line("{bf:min_memory} <= {bf:max_memory} required");
            if (s->state == DSA_RUNNING) {
                lines({"{p 4 4 2}", "{bf:min_memory} and {bf:max_memory} are limits you",
                       "can set; see help {help memory}.",
                       "The defaults are {bf:0} and {bf:.} (missing value),",
                       "meaning zero and as much memory as the operating system",
                       "will supply. The current values are"});
                amount(s->memory_min);
                line(" and");
                if (dsa_max_memory) {
                    amount(dsa_max_memory);
                    line(".");
                } else {
                    line("{bf:.} (missing value).");
                }
                line("{p_end}");
            }
        }
        return 198;
    }
    uint64_t max_needed = static_cast<uint64_t>(seg_size) * (s->preallocate ? 2 : 1);
    if (max && max < max_needed) {
        if (s->noisy) {
            ErrorText e;
            out_tagl("{bf:max_memory} >= ");
            if (s->preallocate) out_tagl("2*");
            line("{bf:segmentsize} required");
            if (s->state == DSA_RUNNING) {
                lines({"{p 4 4 2}", "Kelvo allocates memory for storing your data in units of",
                       "{bf:segmentsize}.  {bf:max_memory} specifies the maximum",
                       "amount of memory that Kelvo can use for your data.",
                       "See help {help memory}.",
                       "Clearly, {bf:segmentsize} must be <= {bf:max_memory}."});
                if (s->preallocate)
                    lines({"For efficiency reasons, Kelvo allocates one", "extra segment, so",
                           "2*{bf:segmentsize} must be <= {bf:max_memory}."});
                if (dsa_max_memory) {
                    line("{bf:max_memory} is currently");
                    amount(dsa_max_memory);
                    lines({".", "Thus, {bf:segmentsize} needs to be less than", "half of that, or"});
                    amount(dsa_max_memory / 2);
                } else {
                    line("{bf:segmentsize} is currently");
                    amount(s->segment_size);
                    lines({".", "Thus, {bf:max_memory} must be >="});
                    amount(2 * s->segment_size);
                }
                lines({".", "{p_end}"});
            }
        }
        return 198;
    }
    uint32_t S_min = 1;
    if (min) {
        S_min = min / seg_size;
        if (S_min > DSA_SEGS_MAX) {
            if (s->noisy) {
                ErrorText e;
                char text[96];
                std::snprintf(text, sizeof text, "{bf:min_memory}/{bf:segmentsize} <= %d required",
                              static_cast<int>(DSA_SEGS_MAX));
                line(text);
            }
            return 198;
        }
        if (S_min == 0) S_min = 1;
    }
    uint32_t S_max = 0;
    if (max) {
        S_max = max / seg_size - 1;
        if (S_max > DSA_SEGS_MAX) S_max = DSA_SEGS_MAX;
    }
    if (S_min_out) *S_min_out = S_min;
    if (S_max_out) *S_max_out = S_max;
    return 0;
}

int dsa_set_niceness(DsaStore *s, int n) {
    if (dsa_is_lost(s)) return DSA_RC_LOST;
    if (n < 0 || n > 10) {
        if (s->noisy) {
            ErrorText e;
            lines({"{bf:niceness} out of range", "{p 4 4 2}",
                   "{bf:niceness} must be between 0 and 10", "{p_end}"});
        }
        return 198;
    }
    s->niceness = n;
    s->waitsecs = s->waitsecs_table[n];
    s->downsize_pending = 0;
    dsa_hist_log(s, DSA_EV_NICENESS, n);
    return 0;
}

int dsa_check_max_memory(DsaStore *s, uint32_t size) {
    if (s->memory_max_S == 0) return 0;
    uint32_t used = dsa_memory_used();
    uint32_t total = used + size;
    if (total >= used && total <= dsa_max_memory) return 0;
    if (!s->noisy) return 909;
    ErrorText e;
    if (total >= used) {
        lines({"attempt to use too much memory", "{p 4 4 2}"});
        if (size) {
            line("You just attempted to use");
            amount_line(total);
            line("bytes of memory to store");
            if (s->preallocate) {
                char size_text[16], text[64];
                std::snprintf(text, sizeof text, "data, including %s of",
                              fmt_size_kmg(size_text, s->segment_size));
                lines({text, "buffers and overhead."});
            } else {
                line("data.");
            }
        }
        char limit[16], text[64];
        std::snprintf(text, sizeof text, "{bf:set max_memory %s}.", fmt_size_kmg(limit, dsa_max_memory));
        lines({"You or your system administrator previously", text,
               "Assuming your computer has sufficient memory,",
               "you could increase {bf:set max_memory};", "see help {help memory}.",
               "Right now, Kelvo is just honoring your previous", "{bf:set max_memory} request.",
               "{p_end}"});
    } else {
        lines({"hardware cannot provide requested memory", "{p 4 4 2}",
               "Kelvo's data-storage memory manager just requested",
               "so much memory that it would exceed the ability", "of this 32-bit computer (software)",
               "to even address the memory.  If you are running 32-bit",
               "software on 64-bit hardware, you could run 64-bit",
               "Kelvo.  Either that, or you need to make the dataset", "smaller.", "{p_end}"});
    }
    return 909;
}

int dsa_validate_tuning(DsaStore *s) {
    int rc = dsa_validate_memory(s, nullptr, nullptr, s->memory_min, dsa_max_memory,
                                 s->segsize_suggested);
    if (rc) return rc;
    char text[128];
    if (s->K_max < 120 || s->K_max > 32767) {
        std::snprintf(text, sizeof text, "%u <= K_max <= %u required", 120u, 32767u);
        return tuning_fail(s, text);
    }
    if (static_cast<uint32_t>(s->N_max) > 2147483621u) {
        char count[COUNT_TEXT_SIZE];
        std::snprintf(text, sizeof text, "_N_max < %s required", format_count_commas(count, 0, 2147483621u));
        return tuning_fail(s, text);
    }
    if (s->pfull_up_target > s->pfull_up_trigger)
        return tuning_fail(s, "pfull_up_trigger >= pfull_up_target required");
    if (s->pfull_dn_target > s->pfull_up_target)
        return tuning_fail(s, "pfull_dn_trigger <= pfull_up_target required");
    if (s->niceness < 0 || s->niceness > 10) return tuning_fail(s, "0 <= niceness <= 10 required");
    rc = check_table_policy(s, "vartab", s->vartab_min, s->vartab_init, s->vartab_max,
                            s->vartab_incr_amt, s->vartab_decr_threshold);
    if (rc) return rc;
    rc = check_table_policy(s, "segtab", s->segtab_min, s->segtab_init, s->segtab_max,
                            s->segtab_incr_amt, s->segtab_decr_threshold);
    if (rc) return rc;
    if (s->width_max > s->segsize_min) return tuning_fail(s, "segsize_min >= width_max required");
    if (s->width_free_big > s->width_max) return tuning_fail(s, "width_free_big < width_max required");
    if (s->width_max < 800) {
        std::snprintf(text, sizeof text, "width_max >= %d required", 800);
        return tuning_fail(s, text);
    }
    return 0;
}

void dsa_width_text(const DsaStore *s) {
    uint32_t width_max = s ? s->width_max : 1048576u;
    ErrorText e;
    lines({"{p 4 4 2}", "Width refers to the number of bytes required to store",
           "a single observation; it is the sum of the widths", "of the individual variables.",
           "The maximum width allowed is"});
    char number[64];
    format_number_n(number, sizeof number, "%20.0gc", width_max);
    out_tagl(skip_blanks(number));
    lines({" bytes.", "You just attempted to exceed that.", "{p_end}"});
}

void dsa_nomem_paragraph(const DsaStore *s, uint32_t size) {
    error(909);
    ErrorText e;
    if (s->state == DSA_STOPPED || s->state == DSA_STARTING) {
        lines({"{p 4 4 2}", "In the process of initializing itself, Kelvo's",
               "data-storage memory manager attempted to allocate"});
        amount_line(size);
        lines({"bytes of memory and the operating system said no.", "{p_end}"});
        return;
    }
    lines({"{p 4 4 2}", "Kelvo's data-storage memory manager has already allocated"});
    amount_line(dsa_memory_used());
    lines({"bytes and it just attempted", "to allocate another"});
    amount(size);
    lines({" bytes.", "The operating system said no.",
           "Perhaps you are running another memory-consuming task",
           "and the command will work later when the task",
           "completes.  Perhaps you are on a multiuser system",
           "that is especially busy and the command will work",
           "later when activity quiets down.  Perhaps a system",
           "administrator has put a limit on what you can allocate;",
           "see {help memory:help memory}.", "Or perhaps that's all the memory your computer can",
           "allocate to Kelvo.", "{p_end}"});
}

void dsa_too_many_segments_paragraph(const DsaStore *s) {
    ErrorText e;
    lines({"attempt to use too much memory", "{p 4 4 2}",
           "You just attempted to use more memory than this",
           "Kelvo can currently accommodate.  The maximum is"});
    uint64_t max = static_cast<uint64_t>(s->segtab_max) * s->segment_size;
    amount_line(max > 4294967295u ? 4294967295u : static_cast<uint32_t>(max));
    lines({"bytes.", "That maximum is probably more than your computer",
           "can provide.  You can, however, increase the maximum",
           "by increasing {bf:segmentsize}, which is currently"});
    amount(s->segsize_suggested);
    lines({"; see {help memory:help memory}.", "Double segment size, and you double the maximum."});
    if (s->segment_size < s->segsize_suggested) {
        lines({"In your case, however, Kelvo already had to", "use a reduced segment size of"});
        amount_line(s->segment_size);
        lines({"bytes because your computer refused to", "allocate segments as large as set."});
    }
    line("{p_end}");
}

void dsa_beyond_32bit_paragraph() {
    ErrorText e;
    lines({"{p 4 4 2}", "...and for good reason.  You have attempted something",
           "that requires more bytes of memory than this", "32-bit",
           "computer can even count, much less allocate.", "{p_end}"});
}

void dsa_system_error_paragraph() {
    ErrorText e;
    lines({"system error", "{p 4 4 2}", "You should not be seeing this message, so please",
           "inform Kelvo Technical Services.",
           "In the meantime, relax.  This is a system failure, but",
           "not a serious one.  One part of Kelvo thought there",
           "was enough memory to do something, and the part that",
           "actually does it said no, there's not.  KelvoCorp needs",
           "to fix this disagreement, so tell us about it.", "{p_end}"});
}

void dsa_lost_track_paragraph(int subcode) {
    ErrorText e;
    out_newline();
    out_text("YOU MUST EXIT KELVO NOW");
    out_newline();
    char text[32];
    std::snprintf(text, sizeof text, "%d", subcode);
    lines({"{p 4 4 2}", "Kelvo has lost the ability to track observations.",
           "If you continue to use Kelvo, it will crash.", "Report return code 9666 and subcode",
           text, "to Kelvo Technical Services.", "{p_end}"});
}

void dsa_min_memory_ignored_note(uint32_t old_min) {
    ErrorText e(OUT_TEXT);
    out_newline();
    lines({"{p 0 4 2}", "({bf:set min_memory} was ignored){break}", "{bf:min_memory} was set to"});
    amount(old_min);
    lines({" and that amount of memory was unavailable.",
           "In order to initialize Kelvo's data areas, the setting",
           "was ignored and, in fact, reset to 0 for this session.",
           "Kelvo is 100 percent whole and functional.",
           "See {help memory:help memory} to learn more.", "{p_end}"});
}
