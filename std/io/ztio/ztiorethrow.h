// The catch of every file operation: trace what was caught, attach the
// operation's template naming its paths, raise it again.
#pragma once

namespace ZTSTD_IO {

// Call only inside a catch block. Traces the caught error at level 5 naming
// szFunction (and again at nSecondLevel when it is not 0), attaches template
// nTemplate (none when 0) with the names and raises it again.
[[noreturn]] void RethrowCaught(const char* szFunction, int nTemplate, const wchar_t* szwName1,
                                const wchar_t* szwName2, const char* szFile, int nLine, int nSecondLevel = 0);

// A null text as the empty one, for traces.
inline const wchar_t* TextOf(const wchar_t* szw) { return szw ? szw : L""; }

}  // namespace ZTSTD_IO

// The catch site's own position for RethrowCaught.
#define ZTSTD_IO_RETHROW_CAUGHT(fn, tmpl, n1, n2) ZTSTD_IO::RethrowCaught(fn, tmpl, n1, n2, __FILE__, __LINE__)
