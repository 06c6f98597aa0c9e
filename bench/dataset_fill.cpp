// Fills the dataset store with 10 double variables and 10,000,000
// observations and reports the time taken and the peak resident memory.
// The goal: peak memory within 1.3 times the data's own size (K x N x 8).
//
// Usage: dataset_fill [observations [segment MiB]]
//        (defaults 10000000 and the store's own 16; kelvo-bt starts with 2)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/dsa_cells.h"
#include "engine/data/dsa_growth.h"
#include "engine/data/dsa_store.h"
#include "engine/data/strl.h"

namespace {

constexpr int N_VARS = 10;
constexpr long DEFAULT_OBS = 10000000;
constexpr double PEAK_LIMIT = 1.3;

long peak_kib() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;   // KiB on Linux
}

}  // namespace

int main(int argc, char **argv) {
    long n_obs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : DEFAULT_OBS;
    if (n_obs < 1 || n_obs > 2147483620L) {
        std::fprintf(stderr, "dataset_fill: observations must be 1 to 2147483620\n");
        return 2;
    }
    long seg_mib = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    if (seg_mib < 0 || seg_mib > 1024) {
        std::fprintf(stderr, "dataset_fill: segment size must be 1 to 1024 MiB\n");
        return 2;
    }
    long base_kib = peak_kib();
    DsaStore *s = dsa_create(true, true);
    if (!s) return 1;
    if (seg_mib > 0)
        dsa_tune_set_uint(s, &DsaStore::segsize_suggested, static_cast<uint32_t>(seg_mib) << 20);
    if (int rc = dsa_restart(s); rc != 0) {
        std::fprintf(stderr, "dataset_fill: store did not start (%d)\n", rc);
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    char name[8];
    for (int v = 1; v <= N_VARS; v++) {
        std::snprintf(name, sizeof name, "x%d", v);
        if (int rc = dsa_add_var(s, ST_DOUBLE, name, "%10.0g"); rc != 0) {
            std::fprintf(stderr, "dataset_fill: add variable failed (%d)\n", rc);
            return 1;
        }
    }
    // Observations come in batches, as a reader or generate would add them.
    constexpr long BATCH = 100000;
    long done = 0;
    while (done < n_obs) {
        long n = n_obs - done < BATCH ? n_obs - done : BATCH;
        if (int rc = dsa_add_obs(s, static_cast<int>(n), false); rc != 0) {
            std::fprintf(stderr, "dataset_fill: add observations failed at %ld (%d)\n", done,
                         rc);
            return 1;
        }
        for (long i = done + 1; i <= done + n; i++) {
            unsigned char *row = dsa_row_ptr(s, static_cast<uint32_t>(i));
            for (int v = 0; v < N_VARS; v++) {
                double x = static_cast<double>(i) + v;
                std::memcpy(row + s->off[v], &x, sizeof x);
            }
        }
        done += n;
    }
    auto t1 = std::chrono::steady_clock::now();
    // Read every cell back through the typed getter.
    double sum = 0;
    for (long i = 1; i <= n_obs; i++)
        for (int v = 1; v <= N_VARS; v++) sum += dsa_get_num(s, v, static_cast<int>(i));
    auto t2 = std::chrono::steady_clock::now();

    double data_mb = static_cast<double>(n_obs) * N_VARS * 8 / 1e6;
    long peak = peak_kib();
    double peak_mb = static_cast<double>(peak) * 1024 / 1e6;
    double grown_mb = static_cast<double>(peak - base_kib) * 1024 / 1e6;
    double fill_s = std::chrono::duration<double>(t1 - t0).count();
    double read_s = std::chrono::duration<double>(t2 - t1).count();
    std::printf("observations        %ld\n", n_obs);
    std::printf("variables           %d (double)\n", N_VARS);
    std::printf("data size           %.1f MB\n", data_mb);
    std::printf("fill time           %.3f s\n", fill_s);
    std::printf("read-back time      %.3f s (checksum %.6g)\n", read_s, sum);
    std::printf("segments            %u of %u bytes, row width %u, lrec %u\n", s->S,
                s->segment_size, s->width, s->lrec);
    std::printf("store memory        %.1f MB (dsa_memory_used)\n", dsa_memory_used() / 1e6);
    std::printf("peak RSS            %.1f MB (%.1f MB above start-up)\n", peak_mb, grown_mb);
    std::printf("peak / data         %.3f (goal <= %.1f)\n", peak_mb / data_mb, PEAK_LIMIT);
    dsa_destroy(s);
    return peak_mb / data_mb <= PEAK_LIMIT ? 0 : 3;
}
