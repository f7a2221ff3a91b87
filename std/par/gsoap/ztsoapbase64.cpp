// The runtime reads base64 one character at a time through its general
// character reader, which costs as much as reading the whole binary form
// that the compact variant carries. Its decoding loop calls this first for
// each group of four: the groups that lie whole in the receive buffer, made
// only of digits and blanks, are decoded here straight from the buffer.
// Everything else (padding, markup, entities, CDATA, a character that is no
// digit, a group split by a refill) is left to the runtime's own loop, so it
// decides and reports exactly as it would alone.
#include <winsock2.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "stdsoap2.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kBlank = 64;  // skipped between digits, as the runtime does
constexpr uint8_t kOther = 128;
constexpr uint32_t kNoDigit = 0x80000000u;

constexpr std::array<uint8_t, 256> MakeDigits() {
    std::array<uint8_t, 256> a{};
    for (int c = 0; c < 256; ++c)
        a[c] = c <= ' ' ? kBlank : kOther;
    for (uint8_t n = 0; n < 64; ++n)
        a[static_cast<unsigned char>(kAlphabet[n])] = n;
    return a;
}

constexpr std::array<uint8_t, 256> kDigits = MakeDigits();

// A digit's bits at its place in a group of four, kNoDigit for anything
// else: four characters are a plain group when their OR lacks that bit.
struct PlaceTables {
    uint32_t a[4][256];
};

constexpr PlaceTables MakePlaces() {
    PlaceTables t{};
    for (int nPlace = 0; nPlace < 4; ++nPlace)
        for (int c = 0; c < 256; ++c)
            t.a[nPlace][c] = kDigits[c] < 64 ? uint32_t{kDigits[c]} << (18 - 6 * nPlace) : kNoDigit;
    return t;
}

constexpr PlaceTables kPlaces = MakePlaces();

// A group with blanks among its digits, ending before pEnd: its value, and
// q moved past its last digit; false when none lies whole before pEnd.
bool GroupWithBlanks(const unsigned char*& q, const unsigned char* pEnd, uint32_t& m) {
    m = 0;
    int nDigits = 0;
    for (const unsigned char* r = q; r < pEnd; ++r) {
        const uint8_t d = kDigits[*r];
        if (d == kOther)
            return false;
        if (d == kBlank)
            continue;
        m = m << 6 | d;
        if (++nDigits == 4) {
            q = r + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

size_t ZTSOAP_DecodeBase64Groups(struct soap* soap, char** ppOut, size_t nMaxGroups) {
    // A character put back comes before the buffer's; inside CDATA the
    // runtime alone finds the section's end.
    if (soap->ahead || soap->cdata)
        return 0;
    const auto* pBuf = reinterpret_cast<const unsigned char*>(soap->buf);
    const unsigned char* p = pBuf + soap->bufidx;
    const unsigned char* const pEnd = pBuf + soap->buflen;
    auto* pOut = reinterpret_cast<unsigned char*>(*ppOut);
    size_t nGroups = 0;
    while (nGroups < nMaxGroups) {
        uint32_t m = pEnd - p >= 4 ? kPlaces.a[0][p[0]] | kPlaces.a[1][p[1]] | kPlaces.a[2][p[2]] | kPlaces.a[3][p[3]]
                                   : kNoDigit;
        if (!(m & kNoDigit))
            p += 4;
        else if (!GroupWithBlanks(p, pEnd, m))
            break;
        pOut[0] = static_cast<unsigned char>(m >> 16);
        pOut[1] = static_cast<unsigned char>(m >> 8);
        pOut[2] = static_cast<unsigned char>(m);
        pOut += 3;
        ++nGroups;
    }
    soap->bufidx = static_cast<size_t>(p - pBuf);
    *ppOut = reinterpret_cast<char*>(pOut);
    return nGroups;
}
