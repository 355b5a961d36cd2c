#pragma once

// The hot passes are built twice where the toolchain can pick at load time:
// for AVX2 and for the x86-64 baseline. Same arithmetic (AVX2 brings no fused
// multiply-add), only wider vectors; elsewhere the baseline build alone.
// Sanitizer builds take the baseline only: the load-time resolvers run before
// the sanitizer runtime is up and crash the module as it loads.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__ELF__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define SORVANEL_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define SORVANEL_VECTOR_CLONES
#endif
