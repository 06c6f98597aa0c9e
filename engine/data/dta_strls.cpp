#include "engine/data/dta_strls.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"
#include "engine/interp/break_poll.h"
#include "engine/interp/errors.h"
#include "engine/interp/output_prims.h"
#include "engine/system/settings.h"

namespace {

void strl_corrupt(const char *tail1, const char *tail2)
{
    out_class = OUT_ERROR;
    out_apply_class();
    out_text(".dta file corrupt");
    out_newline();
    out_tagl("{p 4 4 2}\n");
    out_tagl("The strL component of the file is corrupt.\n");
    out_tagl("Either the file was incorrectly constructed or\n");
    out_tagl("it became corrupted since it was written.\n");
    out_tagl("In case the file was incorrectly constructed,");
    out_tagl("the technical description of the problem is that\n");
    out_tagl("there was an attempt to crosslink a {bf:strl} to\n");
    out_tagl(tail1);
    if (tail2) out_tagl(tail2);
    out_tagl("{p_end}\n");
}


// The marks on shared values say which cell first held each value; they
// start unset for every cell that will be written.
void clear_marks(DsaStore *s, const std::vector<int> &vars, int N)
{
    for (int i = 1; i <= N; ++i)
        for (int v : vars) {
            Dsablob *b = dsa_get_strl_ref(s, v, i);
            if (b && b->igso) b->igso->gsono_var = b->igso->gsono_obs = 0;
        }
}

bool has_value(const Dsablob *b)
{
    return b && b->igso && b->igso != igso_empty && b->igso->gso && !gso_is_code(b->igso->gso);
}

void put_ref(unsigned char *cell, int release, uint32_t v, uint32_t o)
{
    std::memset(cell, 0, 8);
    if (release >= 118) {
        cell[0] = static_cast<unsigned char>(v);
        cell[1] = static_cast<unsigned char>(v >> 8);
        for (int k = 0; k < 4; ++k) cell[2 + k] = static_cast<unsigned char>(o >> (8 * k));
    } else {
        for (int k = 0; k < 4; ++k) {
            cell[k] = static_cast<unsigned char>(v >> (8 * k));
            cell[4 + k] = static_cast<unsigned char>(o >> (8 * k));
        }
    }
}

}  // namespace

int dta_strls_write_empty(DataFile *f, DtaHeader *h)
{
    dta_trace("<strls>");
    int rc = dta_open_write(f, h, DTA_MAP_STRLS, "<strls>");
    return rc ? rc : dta_close_write(f, h, "</strls>");
}

int dta_strls_read_empty(DataFile *f, DtaHeader *h)
{
    dta_trace("<strls>");
    int rc = dta_open_read(f, h, DTA_MAP_STRLS, "<strls>");
    return rc ? rc : dta_close_read(f, h, "</strls>");
}

int dta_strls_skip(DataFile *f, DtaHeader *h)
{
    if (h->release >= 117) return dta_seek(f, h->map[DTA_MAP_VALUE_LABELS], 0);
    return dta_strls_read_empty(f, h);
}

int dta_write_rows_and_strls(DataFile *f, DtaHeader *h, DsaStore *s, int K, int N)
{
    int rc = dta_write_data_begin(f, h);
    if (rc) return rc;
    std::vector<int> strl_vars;
    for (int v = 1; v <= K; ++v)
        if (vartype_is_strl(s->typ[v - 1])) strl_vars.push_back(v);
    int64_t rowlen = K > 0 ? int64_t{s->off[K - 1]} + vartype_width(s->typ[K - 1]) : 0;
    if (N > 0 && K > 0 && strl_vars.empty()) {
        // Rows are gathered into chunks of about DTA_IO_CHUNK_BYTES and each
        // chunk written with one call; rows stored without padding are
        // written straight from their segment.
        const int64_t per = std::max<int64_t>(1, DTA_IO_CHUNK_BYTES / rowlen);
        const bool direct = static_cast<int64_t>(s->width) == rowlen;
        std::vector<unsigned char> chunk(direct ? 0 : static_cast<size_t>(per * rowlen));
        int poll = 0;
        for (int i = 1; i <= N;) {
            int n = static_cast<int>(std::min<int64_t>(per, N - i + 1));
            if (direct) n = std::min(n, dsa_row_run(s, i, N));
            // The poll counts rows, as a loop over rows would.
            poll += n - 1;
            if (break_poll_coarse(&poll) && out_break) return 1;
            if (direct) {
                if ((rc = dta_write_bytes(f, dsa_row_ptr(s, static_cast<uint32_t>(i)), n * rowlen)))
                    return rc;
                i += n;
                continue;
            }
            unsigned char *out = chunk.data();
            for (int done = 0; done < n;) {
                const int run = dsa_row_run(s, i + done, i + n - 1);
                const unsigned char *src = dsa_row_ptr(s, static_cast<uint32_t>(i + done));
                for (int m = 0; m < run; ++m, src += s->width, out += rowlen)
                    std::memcpy(out, src, static_cast<size_t>(rowlen));
                done += run;
            }
            if ((rc = dta_write_bytes(f, chunk.data(), n * rowlen))) return rc;
            i += n;
        }
    } else if (N > 0 && K > 0) {
        clear_marks(s, strl_vars, N);
        std::vector<unsigned char> row(static_cast<size_t>(rowlen));
        int poll = 0;
        for (int i = 1; i <= N; ++i) {
            if (break_poll_coarse(&poll) && out_break) return 1;
            const unsigned char *src = dsa_row_ptr(s, static_cast<uint32_t>(i));
            if (strl_vars.empty()) {
                if ((rc = dta_write_bytes(f, src, rowlen))) return rc;
                continue;
            }
            std::memcpy(row.data(), src, static_cast<size_t>(rowlen));
            for (int v : strl_vars) {
                Dsablob *b = dsa_get_strl_ref(s, v, i);
                uint32_t rv = 0, ro = 0;
                if (has_value(b)) {
                    if (b->igso->gsono_var == 0) {
                        b->igso->gsono_var = v;
                        b->igso->gsono_obs = i;
                    }
                    rv = static_cast<uint32_t>(b->igso->gsono_var);
                    ro = static_cast<uint32_t>(b->igso->gsono_obs);
                }
                put_ref(row.data() + s->off[v - 1], h->release, rv, ro);
            }
            if ((rc = dta_write_bytes(f, row.data(), rowlen))) return rc;
        }
    }
    if ((rc = dta_write_data_end(f, h))) return rc;
    dta_trace("<strls>");
    if ((rc = dta_open_write(f, h, DTA_MAP_STRLS, "<strls>"))) return rc;
    if (N > 0 && !strl_vars.empty()) {
        for (int i = 1; i <= N; ++i)
            for (int v : strl_vars) {
                Dsablob *b = dsa_get_strl_ref(s, v, i);
                if (!has_value(b) || b->igso->gsono_var != v || b->igso->gsono_obs != i) continue;
                const GSO *g = b->igso->gso;
                unsigned char type = g->type;
                if ((rc = dta_write_tag(f, "GSO")) || (rc = dta_write_i32(f, v))) return rc;
                rc = h->release >= 118 ? dta_write_u64(f, i) : dta_write_i32(f, i);
                if (rc || (rc = dta_write_bytes(f, &type, 1)) || (rc = dta_write_i32(f, g->storlen)) ||
                    (rc = dta_write_bytes(f, gso_data(g), g->storlen)))
                    return rc;
            }
        clear_marks(s, strl_vars, N);
    }
    return dta_close_write(f, h, "</strls>");
}

int dta_strls_resolve(DataFile *f, DtaHeader *h, DsaStore *s, const uint32_t *vo,
                      const int *strl_vars, int nstrl, int N)
{
    dta_trace("<strls>");
    int rc = dta_open_read(f, h, DTA_MAP_STRLS, "<strls>");
    if (rc) return rc;
    // The file's variable number of each strL column (index into strl_vars).
    auto col_of = [&](uint32_t v) {
        for (int j = 0; j < nstrl; ++j)
            if (static_cast<uint32_t>(strl_vars[j]) == v) return j;
        return -1;
    };
    bool pending = false;   // an entry has been read ahead of the cells
    uint32_t ev = 0, eo = 0;
    int etype = 0;
    std::vector<unsigned char> data;
    auto next_entry = [&]() -> int {
        int r = dta_expect_either_tag(f, "GSO", "</strls>");
        if (r < 0) return -r;
        if (r == 2) return -1;
        int32_t v32, len;
        int64_t o64;
        int rc2;
        if ((rc2 = dta_read_i32(f, h, &v32))) return rc2;
        if (h->release >= 118) {
            if ((rc2 = dta_read_u64(f, &o64, h->byte_order, 0))) return rc2;
        } else {
            int32_t o32;
            if ((rc2 = dta_read_i32(f, h, &o32))) return rc2;
            o64 = static_cast<uint32_t>(o32);
        }
        unsigned char t;
        if ((rc2 = dta_read_bytes(f, &t, 1)) || (rc2 = dta_read_i32(f, h, &len))) return rc2;
        if (v32 < 0 || v32 > h->K || o64 > h->N || (t != 129 && t != 130) || len < 0) {
            dta_corrupt_message("The strL component of the file is corrupt.\n", nullptr);
            return 688;
        }
        int64_t left = dta_bytes_left(f);
        if (left < 0 || len > left) return dta_ended_early();
        if (t == 130 && len == 0) return 9765;
        data.resize(static_cast<size_t>(len));
        if ((rc2 = dta_read_bytes(f, data.data(), len))) return rc2;
        ev = static_cast<uint32_t>(v32);
        eo = static_cast<uint32_t>(o64);
        etype = t;
        pending = true;
        return 0;
    };
    for (int i = 1; i <= N; ++i)
        for (int j = 0; j < nstrl; ++j) {
            uint32_t v = vo[2 * (static_cast<int64_t>(i - 1) * nstrl + j)];
            uint32_t o = vo[2 * (static_cast<int64_t>(i - 1) * nstrl + j) + 1];
            int var = strl_vars[j];
            if (v == 0 && o == 0) continue;
            if (v == 0 || o == 0) {
                strl_corrupt("observation or variable 0.\n", nullptr);
                return 688;
            }
            if (v == static_cast<uint32_t>(var) && o == static_cast<uint32_t>(i)) {
                if (!pending && (rc = next_entry())) {
                    if (rc == -1) {
                        dta_corrupt_message("The strL component of the file is corrupt.\n", nullptr);
                        return 688;
                    }
                    return rc;
                }
                if (ev != v || eo != o) {
                    dta_corrupt_message("The strL component of the file is corrupt.\n", nullptr);
                    return 688;
                }
                pending = false;
                rc = dsa_set_strl_bytes(s, var, i, etype, static_cast<int>(data.size()), data.data());
                if (rc) return rc;
                continue;
            }
            int col = col_of(v);
            if (col < 0) {
                strl_corrupt("a non-strl variable.\n", nullptr);
                return 688;
            }
            if (o > static_cast<uint32_t>(i) || (o == static_cast<uint32_t>(i) && col >= j)) {
                strl_corrupt("another {bf:strl}\n", "that had not yet been defined.\n");
                return 688;
            }
            if ((rc = strl_share_cells(s, var, i, static_cast<int>(v), static_cast<int>(o))))
                return strl_storage_error(rc);
        }
    if (pending) {
        dta_corrupt_message("The strL component of the file is corrupt.\n", nullptr);
        return 688;
    }
    return dta_expect_tag(f, "</strls>");
}
