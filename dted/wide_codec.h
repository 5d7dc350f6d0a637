// The record codec's hottest loops, decoding posts, encoding them with their
// checksum and summing a record's bytes, written for AVX2 (encoding, the
// hottest of all, for AVX-512 too) and chosen at run time where the
// processor has it. The compiler's own vectorising of the plain forms in
// byte_order.h takes about four times the instructions; each wide form gives
// exactly the plain form's bytes and sums.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dted {

// decodeElevations, encodeElevations and sumOfBytes, through the widest
// form the processor runs.
void decodeElevationsWide(const unsigned char* bytes, int n, short* out);
std::uint32_t encodeElevationsWide(const short* values, std::size_t n, unsigned char* out);
std::uint32_t sumOfBytesWide(const unsigned char* bytes, std::size_t length);

// What the heights of a run of posts add up to, voids left out.
struct LineHeights {
    int sum = 0;
    int voids = 0;
    int low = 32767;  // of the posts that hold a height
    int high = -32768;
};

// Decodes n words as decodeElevations does and adds their heights up in the
// same pass, into `heights` (n at most 3601, so that no lane overflows).
// False, with nothing done, where there is no AVX2 form: then the caller
// decodes and adds up plainly.
bool lineHeightsWide(const unsigned char* bytes, int n, LineHeights& heights);

// The instruction sets the wide forms are written for, narrowest first.
enum class WideForm { Plain, Avx2, Avx512 };

// The widest form that runs here; a loop without a form that wide takes
// the widest it has.
WideForm widestForm();

// Whether the AVX2 forms run here; without, the plain forms serve.
bool wideCodecAvailable();

// encodeElevationsWide through `form`, which must run here.
std::uint32_t encodeElevationsAs(WideForm form, const short* values, std::size_t n, unsigned char* out);

}  // namespace dted
