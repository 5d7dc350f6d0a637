// The conversion's inner loops are plain C++ that the compiler vectorises.
// On x86-64 each hot function is also built for AVX2 and the loader picks
// the variant the processor supports, which halves the conversion time
// without giving up machines that lack AVX2. The pick needs ELF's indirect
// functions; Windows executables have none and get the default build.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
#define DTED_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DTED_VECTOR_CLONES
#endif
