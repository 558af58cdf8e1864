// For the few routines of every line that must not cost a call: the
// compiler's own judgement leaves them out of line in the loops that matter.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define VOX_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define VOX_ALWAYS_INLINE inline
#endif
