// The bytes of a read buffer that end lines (CR, LF) and a mark ("&"), as
// bit masks of 64 bytes each: computed once per 64 bytes, they find every
// line's end and its last mark with a few bit operations per line instead of
// a search over its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VOX_HAS_AVX2_MASKS 1
#endif

#include "line_rule.h"

namespace vox {

// The masks of one block of 64 bytes: bit i stands for byte i.
struct LineMasks {
  uint64_t ends = 0;   // CR or LF
  uint64_t marks = 0;  // the mark
};

namespace line_masks_detail {

// Out of line where the wide version is chosen at run time, so that its
// constants are not set up in the callers on the way to the wide version.
#if defined(VOX_HAS_AVX2_MASKS)
__attribute__((noinline))
#endif
inline LineMasks
Portable(const char* p, char mark) {
  LineMasks m;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const __m128i marks = _mm_set1_epi8(mark);
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto ends = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    const auto marked = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, marks)));
    m.ends |= static_cast<uint64_t>(ends) << (16 * i);
    m.marks |= static_cast<uint64_t>(marked) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (p[i] == kCarriageReturn || p[i] == kLineFeed) m.ends |= bit;
    if (p[i] == mark) m.marks |= bit;
  }
#endif
  return m;
}

#if defined(VOX_HAS_AVX2_MASKS)
// The line ends (CR or LF) of the 64 bytes at `p`.
// One lookup by each byte's low four bits gives back the byte itself only
// for CR and LF: the table holds CR and LF at their own places and 0xFF
// (no byte below 0x80) elsewhere, and a byte of 0x80 or more looks up 0.
__attribute__((target("avx2"))) inline uint64_t WideEndBits(const char* p) {
  constexpr char x = static_cast<char>(0xFF);
  static_assert(kLineFeed == 0x0A && kCarriageReturn == 0x0D);
  const __m256i table =
      _mm256_setr_epi8(x, x, x, x, x, x, x, x, x, x, kLineFeed, x, x, kCarriageReturn, x, x, x, x,
                       x, x, x, x, x, x, x, x, kLineFeed, x, x, kCarriageReturn, x, x);
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto ends_lo = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, lo), lo)));
  const auto ends_hi = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, hi), hi)));
  return ends_lo | static_cast<uint64_t>(ends_hi) << 32;
}

__attribute__((target("avx2"))) inline LineMasks Wide(const char* p, char mark) {
  const __m256i marks = _mm256_set1_epi8(mark);
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto marks_lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, marks)));
  const auto marks_hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, marks)));
  return {WideEndBits(p), marks_lo | static_cast<uint64_t>(marks_hi) << 32};
}

__attribute__((target("avx2"))) inline LineMasks WideEnds(const char* p) {
  return {WideEndBits(p), 0};
}

inline const bool kWideMasks = __builtin_cpu_supports("avx2");
#endif

}  // namespace line_masks_detail

#if defined(VOX_HAS_AVX2_MASKS)
namespace line_masks_detail {

// The masks of `blocks` blocks, and whether the first `checked` of them
// hold no NUL: the smallest byte of those is kept on the way, and a NUL is
// the only byte that makes it 0. Two loops, so that the one after the blocks
// checked does no more than compute masks.
template <typename BlockMasks>
__attribute__((target("avx2"))) inline bool WideBlocksOf(const char* p, size_t blocks,
                                                         size_t checked, LineMasks* out,
                                                         BlockMasks masks) {
  __m256i least = _mm256_set1_epi8(-1);
  size_t i = 0;
  // Two blocks a turn, which share the loop's own steps.
  for (; i + 2 <= checked; i += 2) {
    const char* const b = p + 64 * i;
    const __m256i first_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i first_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    const __m256i second_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 64));
    const __m256i second_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 96));
    least = _mm256_min_epu8(least, _mm256_min_epu8(_mm256_min_epu8(first_lo, first_hi),
                                                   _mm256_min_epu8(second_lo, second_hi)));
    out[i] = masks(b);
    out[i + 1] = masks(b + 64);
  }
  for (; i < checked; ++i) {
    const char* const b = p + 64 * i;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    least = _mm256_min_epu8(least, _mm256_min_epu8(lo, hi));
    out[i] = masks(b);
  }
  for (; i < blocks; ++i) out[i] = masks(p + 64 * i);
  const __m256i nuls = _mm256_cmpeq_epi8(least, _mm256_setzero_si256());
  return _mm256_testz_si256(nuls, nuls) != 0;
}

__attribute__((target("avx2"))) inline bool WideBlocks(const char* p, size_t blocks, size_t checked,
                                                       char mark, LineMasks* out) {
  return WideBlocksOf(
      p, blocks, checked,
      out, [mark](const char* b) __attribute__((target("avx2"))) { return Wide(b, mark); });
}

__attribute__((target("avx2"))) inline bool WideEndBlocks(const char* p, size_t blocks,
                                                          size_t checked, LineMasks* out) {
  return WideBlocksOf(
      p, blocks, checked, out,
      [](const char* b) __attribute__((target("avx2"))) { return WideEnds(b); });
}

}  // namespace line_masks_detail
#endif

// The masks of `blocks` blocks of 64 bytes from p on, into out[0, blocks);
// all of their bytes must be readable. True when it is known on the way
// that the first `checked` blocks hold no NUL byte; false when they hold
// one, or when it was not looked at (the caller looks itself).
inline bool ComputeLineMasks(const char* p, size_t blocks, size_t checked, char mark,
                             LineMasks* out) {
#if defined(VOX_HAS_AVX2_MASKS)
  if (line_masks_detail::kWideMasks)
    return line_masks_detail::WideBlocks(p, blocks, checked, mark, out);
#endif
  for (size_t i = 0; i < blocks; ++i) out[i] = line_masks_detail::Portable(p + 64 * i, mark);
  return false;
}

// ComputeLineMasks for the line ends only: every marks mask is 0.
inline bool ComputeLineEnds(const char* p, size_t blocks, size_t checked, LineMasks* out) {
#if defined(VOX_HAS_AVX2_MASKS)
  if (line_masks_detail::kWideMasks)
    return line_masks_detail::WideEndBlocks(p, blocks, checked, out);
#endif
  // A line end is no mark: the portable masks with it as the mark hold
  // only line ends twice.
  for (size_t i = 0; i < blocks; ++i) {
    out[i] = line_masks_detail::Portable(p + 64 * i, kLineFeed);
    out[i].marks = 0;
  }
  return false;
}

// The masks of p[0, 64); all 64 bytes must be readable.
inline LineMasks ComputeLineMasks(const char* p, char mark) {
#if defined(VOX_HAS_AVX2_MASKS)
  if (line_masks_detail::kWideMasks) return line_masks_detail::Wide(p, mark);
#endif
  return line_masks_detail::Portable(p, mark);
}

inline unsigned LowestBit(uint64_t m) { return static_cast<unsigned>(__builtin_ctzll(m)); }
inline unsigned HighestBit(uint64_t m) { return 63u - static_cast<unsigned>(__builtin_clzll(m)); }

}  // namespace vox
