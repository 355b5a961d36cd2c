#pragma once

// Before a loop whose iterations read and write disjoint memory that the
// compiler cannot tell apart on its own (arrays of one workspace, reached
// through pointers): it then vectorises the loop without checking for overlap
// at run time. Clang would otherwise leave such loops scalar.
#if defined(__clang__)
 #if __has_feature(address_sanitizer)
  // Under AddressSanitizer clang leaves these loops scalar, and asking warns.
  #define SORVANEL_INDEPENDENT_ITERATIONS
 #else
  #define SORVANEL_INDEPENDENT_ITERATIONS _Pragma ("clang loop vectorize(assume_safety)")
 #endif
#elif defined(_MSC_VER)
 #define SORVANEL_INDEPENDENT_ITERATIONS __pragma (loop (ivdep))
#elif defined(__GNUC__)
 #define SORVANEL_INDEPENDENT_ITERATIONS _Pragma ("GCC ivdep")
#else
 #define SORVANEL_INDEPENDENT_ITERATIONS
#endif

// A pass kept out of line: inlined into its caller, GCC vectorises it worse.
#if defined(_MSC_VER)
 #define SORVANEL_NOINLINE __declspec (noinline)
#else
 #define SORVANEL_NOINLINE __attribute__ ((noinline))
#endif

// A vector step used by more than one loop, which GCC would otherwise call
// out of line and reload its constants on every call.
#if defined(_MSC_VER)
 #define SORVANEL_ALWAYS_INLINE __forceinline
#else
 #define SORVANEL_ALWAYS_INLINE inline __attribute__ ((always_inline))
#endif
