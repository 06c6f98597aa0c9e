// One stripe element as parsed parts (`MatStripeSpec`): its equation and its
// term, which is a plain name, an error variable (e.x), a factor level
// (2.a, 1b.a, 3L.a), a latent variable with a level path (M1[school>class]),
// an interaction (1.a#c.x) or a product (x*y). The parser reads one element
// text into a spec; the writer renders a spec back in one of three styles,
// which is also the canonical form a parsed text is stored in.
//
// Parsing works on a text. A level given as a value-label text (i("text").x)
// is looked up in the value label of the variable and stored as its number.
//
// Needs: the time-series operator normaliser, name checks, variable and
// value-label lookup, the error routines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SPEC_MEMBERS_MAX = 8;         // per class of interaction member
constexpr int SPEC_PATH_MAX = 8;            // level variables of a latent path
constexpr int SPEC_EQ_NAME_SIZE = 1338;     // an equation name is shorter
constexpr int SPEC_EQ_SOURCE_SIZE = 5292;   // equation text before canonicalising
constexpr int SPEC_EQ_TEXT_SIZE = 306;      // the equation's second text (prefix)
constexpr int SPEC_NAME_CHARS_MAX = 32;     // a name with or without operators
constexpr int SPEC_WHOLE_NAME_MAX = 128;    // a text taken whole as one name
constexpr int SPEC_OP_TEXT_SIZE = 20;       // time-series operator text
constexpr int SPEC_VERSION_CURRENT = 1420;  // callers that want today's rules

enum SpecKind : int32_t {
    SPEC_PLAIN = 0,
    SPEC_ERROR_VAR = 1,
    SPEC_FACTOR = 2,
    SPEC_LATENT = 3,
    SPEC_INTERACTION = 4,
    SPEC_PRODUCT = 5,
};

// Parse modes.
constexpr int SPEC_MODE_ELEMENT = 0;
constexpr int SPEC_MODE_EQUATION = 1;
constexpr int SPEC_MODE_TERM = 2;

// Writer parts and styles.
constexpr int SPEC_PART_EQ = 0;
constexpr int SPEC_PART_EQ_TEXT = 1;
constexpr int SPEC_PART_TERM = 2;
constexpr int SPEC_PART_EQ_TERM = 3;
constexpr int SPEC_PART_FULL = 4;
constexpr int SPEC_STYLE_PLAIN = 0;
constexpr int SPEC_STYLE_BRACKETS = 1;
constexpr int SPEC_STYLE_QUOTES = 2;

struct SpecFactor {
    std::string op;         // time-series text without its dot
    std::string name;
    int32_t level = 0;
    uint8_t base = 0;       // 1 "b", 2 "bn"
    int32_t coding = 0;     // 1..14: a ar g gw h hw j jw p pw q qw r u
    int32_t subid = -1;     // the number after "vs"
    uint8_t o = 0;
    char sep = 0;           // "@" or "|" joining it to the member before
};

struct SpecContinuous {
    std::string op;
    std::string name;
    uint8_t o = 0;
    uint8_t e = 0;
    char sep = 0;
};

struct SpecLatent {
    std::string op;
    std::string name;
    std::vector<std::string> path;  // in ">" order
    uint8_t o = 0;
    uint8_t e = 0;
    char sep = 0;
};

struct MatStripeSpec {
    std::string eq_name;
    std::string eq_text;
    double eq_value = 0;    // system missing after matstripe_spec_init
    int32_t kind = SPEC_PLAIN;
    std::vector<SpecFactor> factors;
    std::vector<SpecContinuous> continuous;   // kinds 0 and 1 use the first
    std::vector<SpecLatent> latent;           // kind 3 uses the first
    uint8_t has_separators = 0;
    uint8_t continuous_first = 0;
    uint8_t omitted = 0;
};

void matstripe_spec_init(MatStripeSpec *spec);

// Parses text into spec (reset first when init). version is the version
// in force (times 100); quiet prints nothing. 0, 198, 111, 101 or the code of
// the prefix reader.
int matstripe_parse_spec(const char *text, MatStripeSpec *spec, int version, bool quiet,
                         int mode, bool init);

// The text of spec by part and style: 0, or 1000 when it would not fit in
// size bytes (out then holds what fitted).
int matstripe_spec_text(const MatStripeSpec &spec, int part, int style, std::string *out,
                        int size);

// A term without an equation rewritten in its canonical form; a text with a
// blank is 198 without a message.
int matstripe_canonical_term(std::string *text, int size, bool quiet);
// The same, accepting only plain names and error variables: 101 (quiet) or
// the codes of factor variables (6102) and interactions (6103).
int matstripe_canonical_varname(std::string *text, int size, bool quiet);

// Statistic equation names: 0 none, 1 mean, 2 var, 3 cov, 4 corr, 5 sd.
int matstripe_statistic_kind(const MatStripeSpec &spec, bool corr);
int matstripe_spec_sd_ok(const MatStripeSpec &spec);

// The coding-operator letters of code 1..14 ("" for 0).
const char *fv_coding_text(int code);
