// The search for a line's end in a buffer: the first CR or LF, both in one
// pass. Most lines are short, so the work per line matters more than the
// speed over long stretches.
#pragma once

#include <cstddef>

#include "line_rule.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VOX_HAS_AVX2_SEARCH 1
#endif

namespace vox {

// The index of the first CR or LF in p[0, limit), or limit. Bytes up to
// p[readable - 1] (readable >= limit) may be loaded, to look at whole blocks.
inline size_t FirstCrOrLf(const char* p, size_t limit, size_t readable) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  for (; i < limit && i + 16 <= readable; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (hits != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
      return at < limit ? at : limit;
    }
  }
#else
  (void)readable;
#endif
  for (; i < limit; ++i)
    if (p[i] == kCarriageReturn || p[i] == kLineFeed) return i;
  return limit;
}

// FirstCrOrLf that also finds the last `mark` before the line end: its
// index, or npos (size_t(-1)), in *last_mark. Meaningful when the result is
// below limit.
inline size_t FirstCrOrLf(const char* p, size_t limit, size_t readable, char mark,
                          size_t* last_mark) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t last = kNone;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const __m128i marks = _mm_set1_epi8(mark);
  for (; i < limit && i + 16 <= readable; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    auto marked = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, marks)));
    if (hits != 0) {
      const auto end = static_cast<unsigned>(__builtin_ctz(hits));
      marked &= (1u << end) - 1;  // the marks before the line end
      if (marked != 0) last = i + 31 - static_cast<size_t>(__builtin_clz(marked));
      *last_mark = last;
      const size_t at = i + end;
      return at < limit ? at : limit;
    }
    if (marked != 0) last = i + 31 - static_cast<size_t>(__builtin_clz(marked));
  }
#else
  (void)readable;
#endif
  for (; i < limit; ++i) {
    if (p[i] == kCarriageReturn || p[i] == kLineFeed) break;
    if (p[i] == mark) last = i;
  }
  *last_mark = last;
  return i < limit ? i : limit;  // a whole block may have gone past the limit
}

#if defined(VOX_HAS_AVX2_SEARCH)
// The same, 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) inline size_t FirstCrOrLfWide(const char* p, size_t limit,
                                                              size_t readable, char mark,
                                                              size_t* last_mark) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t last = kNone;
  size_t i = 0;
  const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lf = _mm256_set1_epi8(kLineFeed);
  const __m256i marks = _mm256_set1_epi8(mark);
  for (; i < limit && i + 32 <= readable; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const auto hits = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf))));
    auto marked = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, marks)));
    if (hits != 0) {
      const auto end = static_cast<unsigned>(__builtin_ctz(hits));
      marked &= end == 0 ? 0u : ~0u >> (32 - end);  // the marks before the line end
      if (marked != 0) last = i + 31 - static_cast<size_t>(__builtin_clz(marked));
      *last_mark = last;
      const size_t at = i + end;
      return at < limit ? at : limit;
    }
    if (marked != 0) last = i + 31 - static_cast<size_t>(__builtin_clz(marked));
  }
  if (i >= limit) {
    *last_mark = last;
    return limit;  // a whole block may have gone past the limit
  }
  size_t tail_mark = kNone;
  const size_t at = i + FirstCrOrLf(p + i, limit - i, readable - i, mark, &tail_mark);
  *last_mark = tail_mark != kNone ? i + tail_mark : last;
  return at;
}
#endif

}  // namespace vox
