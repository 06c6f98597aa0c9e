// Memory settings of the dataset store (min_memory, max_memory, segmentsize,
// niceness), their checks, and the explanations the store prints when memory
// is refused, a limit is reached or observations can no longer be tracked.
// Texts are printed in the error class and only for a noisy store, unless
// said otherwise.
#pragma once
#include <cstdint>

#include "engine/data/dsa_store.h"

constexpr uint32_t DSA_SEGSIZE_LOW = 1048576;        // 1m
constexpr uint32_t DSA_SEGSIZE_HIGH = 1073741824;    // 1g
constexpr uint32_t DSA_SEGSIZE_REFUSE = 3221225472u; // 3g
constexpr uint32_t DSA_SEGS_MAX = 51200;

int dsa_validate_memory(DsaStore *s, uint32_t *S_min_out, uint32_t *S_max_out, uint32_t min,
                        uint32_t max, uint32_t seg_size);
int dsa_check_segsize(DsaStore *s, uint32_t size);
// The settings; data in memory (any row or variable) refuse the memory
// limits with 4. set_segmentsize restarts the store and gives 913 when it
// had to fall back.
int dsa_set_min_memory(DsaStore *s, uint32_t bytes);
int dsa_set_max_memory(DsaStore *s, uint32_t bytes);
int dsa_set_segmentsize(DsaStore *s, uint32_t bytes);
int dsa_set_niceness(DsaStore *s, int n);
// May size more bytes be allocated for data: 0, or 909 after its message.
int dsa_check_max_memory(DsaStore *s, uint32_t size);
// The internal tuning check of every start: 0 or 198.
int dsa_validate_tuning(DsaStore *s);

// The width paragraph printed after the texts of 902 and 903 (always for
// the current dataset).
void dsa_width_text(const DsaStore *s);
inline void dataset_width_advice(const DsaStore *s) { dsa_width_text(s); }

// 909 with the "initializing" (stopped store) or "already allocated"
// explanation for size bytes.
void dsa_nomem_paragraph(const DsaStore *s, uint32_t size);
// 909 explanation for more segments than segtab_max.
void dsa_too_many_segments_paragraph(const DsaStore *s);
// 909 explanation for a byte count beyond 32 bits.
void dsa_beyond_32bit_paragraph();
// The growth policy found no layout (9255).
void dsa_system_error_paragraph();
// 9666: observations can no longer be tracked; subcode 1 to 5.
void dsa_lost_track_paragraph(int subcode);
// Text class: min_memory could not be honoured at start and was reset.
void dsa_min_memory_ignored_note(uint32_t old_min);
