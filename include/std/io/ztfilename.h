// What may stand as one file name.
#pragma once

namespace ZTSTD {

// Non-null, non-empty, no character below 32 and none of \ / : * ? " < > |.
bool IsUsableFileName(const wchar_t* szwText);

}  // namespace ZTSTD
