// Registry values written on the command line as NAME:TYPE:DATA.
//
//   sz:TEXT            REG_SZ with its terminating NUL
//   expand_sz:TEXT     REG_EXPAND_SZ with its NUL
//   sz_nonul:TEXT      REG_SZ without a terminating NUL
//   multi_sz:A|B|C     REG_MULTI_SZ, items split at '|', double NUL at the end
//   dword:N            REG_DWORD (decimal, or hex with 0x; negative allowed)
//   qword:N            REG_QWORD
//   binary:HEX         REG_BINARY, bytes as hex digits ("0a0b")
//   raw.T:HEX          type T (a number) and exactly the bytes given: odd
//                      sizes, missing terminators, any type
//   szrep.N:TEXT       REG_SZ of TEXT repeated N times (huge strings)
//   delete             remove the value (with --value NAME:delete)
#pragma once

#include "tests/driver/request.h"

#include <string>

namespace agentdrv {

struct ValueSpec {
    RegValue value;
    bool remove = false;
};

ValueSpec ParseValueSpec(const std::wstring& spec);
DWORD ParseNumber(const std::wstring& text);

}  // namespace agentdrv
