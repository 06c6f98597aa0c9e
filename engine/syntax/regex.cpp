// Regular expressions: a two-pass compiler to a node program and a
// recursive backtracking matcher, in the classic design of Henry Spencer's
// public-domain regexp package.
#include "engine/syntax/regex.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/interp/output_prims.h"
#include "engine/interp/scope_guard.h"

namespace {

// Node opcodes. A node is the opcode, a 15-bit offset to the next node
// (high 7 bits, then low 8 bits; 0 = none; backwards for kBack), then its
// operand.
enum : uint8_t {
    kEnd = 0,
    kBol = 1,
    kEol = 2,
    kAny = 3,
    kAnyOf = 4,
    kAnyBut = 5,
    kBranch = 6,
    kBack = 7,
    kExactly = 8,
    kNothing = 9,
    kStar = 10,
    kPlus = 11,
    kOpen = 20,
    kClose = 30,
};

constexpr int kNodeSize = 3;
// Matching recurses per branch, subexpression and repetition; once an
// attempt has used this much stack it stops with a message instead of
// exhausting the stack (the engine's thread has 8 MiB).
constexpr long kMatchStackMax = 4L << 20;

// Flags a piece passes up while compiling.
constexpr int kWorst = 0;
constexpr int kHasWidth = 1;  // never matches the empty text
constexpr int kSimple = 2;    // one byte wide: star/plus can count a run
constexpr int kSpStart = 4;   // starts with * or +

const char kMeta[] = "^$.[()|?+*\\";

bool is_mult(char c) { return c == '*' || c == '+' || c == '?'; }

void regex_message(const char *text) {
    const OutputStateGuard saved;
    std::string line = "regexp: ";
    line += text;
    line += '\n';
    out_error(line.c_str());
}

uint8_t op_of(const unsigned char *p) { return p[0]; }
unsigned char *operand_of(unsigned char *p) { return p + kNodeSize; }

unsigned char *next_of(unsigned char *p) {
    int offset = ((p[1] & 0x7f) << 8) | p[2];
    if (offset == 0) return nullptr;
    return op_of(p) == kBack ? p - offset : p + offset;
}

// One compilation. Pass 1 writes nothing and only counts `size`; pass 2
// emits into `code`.
class Compiler {
public:
    Compiler(const char *pattern, unsigned char *code) : parse_(pattern), code_(code), emit_(code != nullptr) {}

    long size = 0;
    bool failed = false;
    int flags = 0;

    unsigned char *run() {
        emit_byte(REGEX_MAGIC);
        return reg(false, &flags);
    }

private:
    const char *parse_;
    unsigned char *code_;
    bool emit_;
    int npar_ = 1;
    unsigned char dummy_[kNodeSize] = {};

    unsigned char *fail(const char *text) {
        if (!failed) regex_message(text);
        failed = true;
        return nullptr;
    }

    void emit_byte(unsigned char b) {
        if (emit_)
            *code_++ = b;
        else
            ++size;
    }

    unsigned char *node(uint8_t op) {
        if (!emit_) {
            size += kNodeSize;
            return dummy_;
        }
        unsigned char *ret = code_;
        code_[0] = op;
        code_[1] = 0;
        code_[2] = 0;
        code_ += kNodeSize;
        return ret;
    }

    // Inserts a node before `operand`, moving the operand up.
    void insert(uint8_t op, unsigned char *operand) {
        if (!emit_) {
            size += kNodeSize;
            return;
        }
        std::memmove(operand + kNodeSize, operand, static_cast<size_t>(code_ - operand));
        code_ += kNodeSize;
        operand[0] = op;
        operand[1] = 0;
        operand[2] = 0;
    }

    // Points the last node of the chain at p to val.
    void tail(unsigned char *p, unsigned char *val) {
        if (!emit_) return;
        unsigned char *scan = p;
        for (;;) {
            unsigned char *t = next_of(scan);
            if (t == nullptr) break;
            scan = t;
        }
        int offset = op_of(scan) == kBack ? static_cast<int>(scan - val) : static_cast<int>(val - scan);
        scan[1] = static_cast<unsigned char>((offset >> 8) & 0x7f);
        scan[2] = static_cast<unsigned char>(offset & 0xff);
    }

    // tail on the operand of a branch; a no-op for anything else.
    void op_tail(unsigned char *p, unsigned char *val) {
        if (!emit_ || p == nullptr || op_of(p) != kBranch) return;
        tail(operand_of(p), val);
    }

    // An alternation, parenthesized or the whole pattern.
    unsigned char *reg(bool paren, int *flagp) {
        *flagp = kHasWidth;
        unsigned char *ret = nullptr;
        int parno = 0;
        if (paren) {
            if (npar_ >= REGEX_SLOTS) return fail("too many ()");
            parno = npar_++;
            ret = node(static_cast<uint8_t>(kOpen + parno));
        }
        int fl = 0;
        unsigned char *br = branch(&fl);
        if (br == nullptr) return nullptr;
        if (ret != nullptr)
            tail(ret, br);
        else
            ret = br;
        if (!(fl & kHasWidth)) *flagp &= ~kHasWidth;
        *flagp |= fl & kSpStart;
        while (*parse_ == '|') {
            ++parse_;
            br = branch(&fl);
            if (br == nullptr) return nullptr;
            tail(ret, br);
            if (!(fl & kHasWidth)) *flagp &= ~kHasWidth;
            *flagp |= fl & kSpStart;
        }
        unsigned char *ender = node(paren ? static_cast<uint8_t>(kClose + parno) : static_cast<uint8_t>(kEnd));
        tail(ret, ender);
        if (emit_)
            for (unsigned char *b = ret; b != nullptr; b = next_of(b)) op_tail(b, ender);
        if (paren) {
            if (*parse_++ != ')') return fail("unmatched ()");
        } else if (*parse_ != '\0') {
            return fail(*parse_ == ')' ? "unmatched ()" : "internal error: junk on end");
        }
        return ret;
    }

    // One alternative: a chain of pieces.
    unsigned char *branch(int *flagp) {
        *flagp = kWorst;
        unsigned char *ret = node(kBranch);
        unsigned char *chain = nullptr;
        while (*parse_ != '\0' && *parse_ != '|' && *parse_ != ')') {
            int fl = 0;
            unsigned char *latest = piece(&fl);
            if (latest == nullptr) return nullptr;
            *flagp |= fl & kHasWidth;
            if (chain == nullptr)
                *flagp |= fl & kSpStart;
            else
                tail(chain, latest);
            chain = latest;
        }
        if (chain == nullptr) node(kNothing);
        return ret;
    }

    // An atom and its repetition. Wide operands become branch/loop-back
    // structures that prefer one more iteration.
    unsigned char *piece(int *flagp) {
        int fl = 0;
        unsigned char *ret = atom(&fl);
        if (ret == nullptr) return nullptr;
        char op = *parse_;
        if (!is_mult(op)) {
            *flagp = fl;
            return ret;
        }
        if (!(fl & kHasWidth) && op != '?') return fail("*+ operand could be empty");
        *flagp = op != '+' ? (kWorst | kSpStart) : (kWorst | kHasWidth);
        if (op == '*' && (fl & kSimple)) {
            insert(kStar, ret);
        } else if (op == '*') {
            // x* as (x&|): a branch looping back, or nothing.
            insert(kBranch, ret);
            op_tail(ret, node(kBack));
            op_tail(ret, ret);
            tail(ret, node(kBranch));
            tail(ret, node(kNothing));
        } else if (op == '+' && (fl & kSimple)) {
            insert(kPlus, ret);
        } else if (op == '+') {
            // x+ as x(&|): x, then a branch looping back, or nothing.
            unsigned char *next = node(kBranch);
            tail(ret, next);
            tail(node(kBack), ret);
            tail(next, node(kBranch));
            tail(ret, node(kNothing));
        } else {
            // x? as (x|).
            insert(kBranch, ret);
            tail(ret, node(kBranch));
            unsigned char *next = node(kNothing);
            tail(ret, next);
            op_tail(ret, next);
        }
        ++parse_;
        if (is_mult(*parse_)) return fail("nested *?+");
        return ret;
    }

    unsigned char *atom(int *flagp) {
        *flagp = kWorst;
        unsigned char *ret = nullptr;
        char c = *parse_++;
        switch (c) {
        case '^':
            ret = node(kBol);
            break;
        case '$':
            ret = node(kEol);
            break;
        case '.':
            ret = node(kAny);
            *flagp |= kHasWidth | kSimple;
            break;
        case '[': {
            if (*parse_ == '^') {
                ret = node(kAnyBut);
                ++parse_;
            } else {
                ret = node(kAnyOf);
            }
            if (*parse_ == ']' || *parse_ == '-') emit_byte(static_cast<unsigned char>(*parse_++));
            while (*parse_ != '\0' && *parse_ != ']') {
                if (*parse_ == '-') {
                    ++parse_;
                    if (*parse_ == ']' || *parse_ == '\0') {
                        emit_byte('-');
                    } else {
                        int from = static_cast<unsigned char>(parse_[-2]) + 1;
                        int to = static_cast<unsigned char>(*parse_);
                        if (from > to + 1) return fail("invalid [] range");
                        for (; from <= to; ++from) emit_byte(static_cast<unsigned char>(from));
                        ++parse_;
                    }
                } else {
                    emit_byte(static_cast<unsigned char>(*parse_++));
                }
            }
            emit_byte('\0');
            if (*parse_ != ']') return fail("unmatched []");
            ++parse_;
            *flagp |= kHasWidth | kSimple;
            break;
        }
        case '(': {
            int fl = 0;
            ret = reg(true, &fl);
            if (ret == nullptr) return nullptr;
            *flagp |= fl & (kHasWidth | kSpStart);
            break;
        }
        case '\0':
        case '|':
        case ')':
            // The callers stop at these bytes.
            return fail("internal error: \\0|) unexpected");
        case '?':
        case '+':
        case '*':
            return fail("?+* follows nothing");
        case '\\':
            if (*parse_ == '\0') return fail("trailing \\");
            ret = node(kExactly);
            emit_byte(static_cast<unsigned char>(*parse_++));
            emit_byte('\0');
            *flagp |= kHasWidth | kSimple;
            break;
        default: {
            --parse_;
            size_t len = std::strcspn(parse_, kMeta);
            if (len == 0) return fail("internal error: strcspn 0");
            // A repetition after a run applies to its last byte only.
            if (len > 1 && is_mult(parse_[len])) --len;
            *flagp |= kHasWidth;
            if (len == 1) *flagp |= kSimple;
            ret = node(kExactly);
            for (; len > 0; --len) emit_byte(static_cast<unsigned char>(*parse_++));
            emit_byte('\0');
            break;
        }
        }
        return ret;
    }
};

// One match attempt's state.
class Matcher {
public:
    Matcher(RegexProg *prog, const char *bol) : prog_(prog), bol_(bol) {}

    bool failed = false;

    bool attempt(const char *at) {
        input_ = at;
        for (int k = 0; k < REGEX_SLOTS; ++k) {
            prog_->match_start[k] = nullptr;
            prog_->match_end[k] = nullptr;
        }
        stack_base_ = static_cast<const char *>(__builtin_frame_address(0));
        if (match(prog_->program + 1)) {
            prog_->match_start[0] = at;
            prog_->match_end[0] = input_;
            return true;
        }
        return false;
    }

private:
    RegexProg *prog_;
    const char *bol_;
    const char *input_ = nullptr;
    const char *stack_base_ = nullptr;

    bool fail(const char *text) {
        if (!failed) regex_message(text);
        failed = true;
        return false;
    }

    // The longest run of bytes the single-byte operand of p accepts.
    long repeat(unsigned char *p) {
        const char *scan = input_;
        const char *opnd = reinterpret_cast<const char *>(operand_of(p));
        long count = 0;
        switch (op_of(p)) {
        case kAny:
            count = static_cast<long>(std::strlen(scan));
            break;
        case kExactly:
            while (*opnd == *scan) {
                ++count;
                ++scan;
            }
            break;
        case kAnyOf:
            while (*scan != '\0' && std::strchr(opnd, *scan) != nullptr) {
                ++count;
                ++scan;
            }
            break;
        case kAnyBut:
            while (*scan != '\0' && std::strchr(opnd, *scan) == nullptr) {
                ++count;
                ++scan;
            }
            break;
        default:
            fail("internal error: bad call of regrepeat");
            return 0;
        }
        return count;
    }

    bool match(unsigned char *prog) {
        if (failed) return false;
        const char *here = static_cast<const char *>(__builtin_frame_address(0));
        long used = here < stack_base_ ? stack_base_ - here : here - stack_base_;
        if (used > kMatchStackMax) return fail("match too deep");
        return match_from(prog);
    }

    bool match_from(unsigned char *scan) {
        while (scan != nullptr) {
            unsigned char *next = next_of(scan);
            uint8_t op = op_of(scan);
            switch (op) {
            case kBol:
                if (input_ != bol_) return false;
                break;
            case kEol:
                if (*input_ != '\0') return false;
                break;
            case kAny:
                if (*input_ == '\0') return false;
                ++input_;
                break;
            case kExactly: {
                const char *opnd = reinterpret_cast<const char *>(operand_of(scan));
                if (*opnd != *input_) return false;
                size_t len = std::strlen(opnd);
                if (len > 1 && std::strncmp(opnd, input_, len) != 0) return false;
                input_ += len;
                break;
            }
            case kAnyOf:
                if (*input_ == '\0' || std::strchr(reinterpret_cast<const char *>(operand_of(scan)), *input_) == nullptr)
                    return false;
                ++input_;
                break;
            case kAnyBut:
                if (*input_ == '\0' || std::strchr(reinterpret_cast<const char *>(operand_of(scan)), *input_) != nullptr)
                    return false;
                ++input_;
                break;
            case kNothing:
            case kBack:
                break;
            case kBranch: {
                if (next == nullptr || op_of(next) != kBranch) {
                    // A single alternative: no choice to remember.
                    next = operand_of(scan);
                    break;
                }
                do {
                    const char *save = input_;
                    if (match(operand_of(scan))) return true;
                    if (failed) return false;
                    input_ = save;
                    scan = next_of(scan);
                } while (scan != nullptr && op_of(scan) == kBranch);
                return false;
            }
            case kStar:
            case kPlus: {
                // Count the longest run, then give back one byte at a time;
                // a literal next node lets us skip lengths it cannot follow.
                char nextch = (next != nullptr && op_of(next) == kExactly)
                                  ? static_cast<char>(*operand_of(next))
                                  : '\0';
                long min = op == kStar ? 0 : 1;
                const char *save = input_;
                long no = repeat(operand_of(scan));
                if (failed) return false;
                input_ = save + no;
                while (no >= min) {
                    if (nextch == '\0' || *input_ == nextch) {
                        if (match(next)) return true;
                        if (failed) return false;
                    }
                    --no;
                    input_ = save + no;
                }
                return false;
            }
            case kEnd:
                return true;
            default:
                if (op > kOpen && op < kOpen + REGEX_SLOTS) {
                    int no = op - kOpen;
                    const char *save = input_;
                    if (!match(next)) return false;
                    // Set on the way back, only when empty, so a repeated
                    // subexpression keeps its last iteration.
                    if (prog_->match_start[no] == nullptr) prog_->match_start[no] = save;
                    return true;
                }
                if (op > kClose && op < kClose + REGEX_SLOTS) {
                    int no = op - kClose;
                    const char *save = input_;
                    if (!match(next)) return false;
                    if (prog_->match_end[no] == nullptr) prog_->match_end[no] = save;
                    return true;
                }
                return fail("regexp corruption");
            }
            scan = next;
        }
        return fail("corrupted pointers");
    }
};

}  // namespace

RegexProg *kvregcomp(const char *pattern) {
    if (pattern == nullptr) {
        regex_message("NULL argument to kvregcomp");
        return nullptr;
    }
    Compiler measure(pattern, nullptr);
    if (measure.run() == nullptr) return nullptr;
    if (measure.size > REGEX_PROGRAM_MAX) {
        regex_message("regexp too big");
        return nullptr;
    }
    size_t bytes = sizeof(RegexProg) + static_cast<size_t>(measure.size);
    void *block = std::malloc(bytes);
    if (block == nullptr) {
        regex_message("out of space");
        return nullptr;
    }
    std::memset(block, 0, bytes);
    RegexProg *r = static_cast<RegexProg *>(block);
    r->program = static_cast<unsigned char *>(block) + sizeof(RegexProg);
    Compiler emit(pattern, r->program);
    if (emit.run() == nullptr) {
        std::free(block);
        return nullptr;
    }

    // Hints for the matcher, only for a single top-level alternative.
    unsigned char *scan = r->program + 1;
    if (op_of(next_of(scan)) == kEnd) {
        scan = operand_of(scan);
        if (op_of(scan) == kExactly)
            r->first_byte = static_cast<char>(*operand_of(scan));
        else if (op_of(scan) == kBol)
            r->anchored = 1;
        if (emit.flags & kSpStart) {
            const char *longest = nullptr;
            size_t len = 0;
            for (; scan != nullptr; scan = next_of(scan)) {
                if (op_of(scan) != kExactly) continue;
                const char *opnd = reinterpret_cast<const char *>(operand_of(scan));
                if (std::strlen(opnd) >= len) {
                    longest = opnd;
                    len = std::strlen(opnd);
                }
            }
            r->must_text = longest;
            r->must_len = static_cast<int>(len);
        }
    }
    return r;
}

int kvregexec(RegexProg *prog, const char *subject) {
    if (prog == nullptr || subject == nullptr) {
        regex_message("NULL argument to kvregexec");
        return 0;
    }
    if (prog->program == nullptr || prog->program[0] != REGEX_MAGIC) {
        regex_message("corrupted regexp");
        return 0;
    }
    if (prog->must_text != nullptr && std::strstr(subject, prog->must_text) == nullptr) return 0;
    Matcher m(prog, subject);
    if (prog->anchored) return m.attempt(subject) ? 1 : 0;
    const char *s = subject;
    if (prog->first_byte != '\0') {
        while ((s = std::strchr(s, prog->first_byte)) != nullptr) {
            if (m.attempt(s)) return 1;
            if (m.failed) return 0;
            ++s;
        }
        return 0;
    }
    do {
        if (m.attempt(s)) return 1;
        if (m.failed) return 0;
    } while (*s++ != '\0');
    return 0;
}

RegexProg *regex_compile(const char *pattern) { return kvregcomp(pattern); }

int regex_exec(RegexProg *prog, const char *subject) { return kvregexec(prog, subject); }

void regex_free(RegexProg *prog) { std::free(prog); }
