// The option table of the VAR error-band internal commands (_fevdstd,
// _sfevdstd): each option names one matrix (or the stem of a family of
// matrices) or gives one integer count, and every option is required.
//
// - VarBandRequest::parse reads the options in table order: a name must be
//   one word of at most VARBAND_NAME_MAX characters, an integer at least its
//   table's least value; anything missing or ill-formed is 198, as is any
//   option left over.
// - varband_run_plain runs a command's body in the plain matrix namespace
//   and drops every temporary the body recorded, whatever the outcome.
//
// Needs: the option readers, the parse record, the matrix store.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ParseRecord;

constexpr int VARBAND_NAME_MAX = 128;

struct VarBandOpt {
    const char *name;
    int minabbrev;
    int least;  // integers: the least value; names: -1
};

class VarBandRequest {
  public:
    VarBandRequest(const VarBandOpt *opts, int n);
    // 0, 198 or the parser's code.
    int parse(ParseRecord *rec);
    // The value of the option of that (full) name; an unknown name gives the
    // first option's.
    const std::string &operator[](const char *opt) const { return name_[index(opt)]; }
    int num(const char *opt) const { return value_[index(opt)]; }

  private:
    int index(const char *opt) const;
    const VarBandOpt *opts_;
    int n_;
    std::vector<std::string> name_;
    std::vector<int> value_;
};

// body gets the list to record each matrix it creates in.
int varband_run_plain(const std::function<int(std::vector<std::string> *made)> &body);
