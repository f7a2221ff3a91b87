// The container's compressed form as the tests build it: "ZLIB" and a raw
// deflate stream of the plain bytes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace test_support {

inline std::vector<uint8_t> DeflateZlibPrefixed(const std::vector<uint8_t>& plain, int nLevel, int nMemLevel) {
    z_stream z{};
    deflateInit2(&z, nLevel, Z_DEFLATED, -15, nMemLevel, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(plain.size())) + 16);
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    out.insert(out.begin(), {'Z', 'L', 'I', 'B'});
    return out;
}

}  // namespace test_support
