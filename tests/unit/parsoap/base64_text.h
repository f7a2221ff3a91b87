// Bytes as base64 text, padded, in one line.
#pragma once

#include <cstdint>
#include <string>

namespace soaptest {

inline std::string Base64(const std::string& strBytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < strBytes.size(); i += 3) {
        // The cast to an unsigned byte keeps values from 0x80 up from being sign-extended into the
        // other bits.
        uint32_t n = static_cast<uint8_t>(strBytes[i]) << 16;
        if (i + 1 < strBytes.size())
            n |= static_cast<uint8_t>(strBytes[i + 1]) << 8;
        if (i + 2 < strBytes.size())
            n |= static_cast<uint8_t>(strBytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        // One byte left over gives two digits and two pads, two bytes give three digits and one
        // pad: "a" is 0x61 and becomes YQ==.
        out += i + 1 < strBytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < strBytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

}  // namespace soaptest
