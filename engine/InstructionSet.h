#pragma once

// The fast renderer's runs are compiled twice, for the x86-64 baseline and
// with AVX2, and the engine picks one when it is prepared. Everything the two
// compilations define lives in a namespace named after the instruction set,
// so the linker never takes one compilation's copy of an inline function for
// the other's: an AVX2 copy reached from the baseline path would crash an
// older CPU. The namespaces are inline, so code inside either names things as
// if they were not there.
#if defined(SORVANEL_AVX2_COMPILATION)
 #define SORVANEL_ISA avx2
#else
 #define SORVANEL_ISA baseline
#endif
