// The folders ZTSTD_CreatePath3 walks through.
#pragma once

#include <string>
#include <vector>

namespace ZTSTD_IO {

// Lengths of the prefixes of wstrPath to test and create, shortest first: each
// ends before a separator or at the end. A drive root, a leading separator
// and doubled separators start none; for a network path the server and
// share are one unit that is never tested or created.
std::vector<size_t> CreatePathPrefixes(const std::wstring& wstrPath);

}  // namespace ZTSTD_IO
