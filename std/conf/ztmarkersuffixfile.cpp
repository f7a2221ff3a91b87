// The instance-suffix marker is read here, beside the line reader, while
// include/std/hstd/ztllsuffix.h declares it: the configuration flags of this
// folder build on the suffix, so the suffix cannot include them.
#include <string>

#include "std/base/cpointer.h"
#include "std/conf/ztnotfound.h"
#include "std/conf/zttextfilelinereader.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztllsuffix.h"
#include "std/hstd/zttextfuncs.h"

namespace {

constexpr size_t kMaxSuffixLength = 255;

}  // namespace

std::wstring ZTSTD::ReadMarkerSuffixFile(const std::wstring& wstrPath) {
    try {
        ZTSTD::CPointer<ZTSTD::TextFileLineReader> pReader;
        // An unmarked marker file is in the system code page.
        ZTSTD_CreateTextFileLineReader(wstrPath.c_str(), false, &pReader);
        std::wstring wstrLine;
        pReader->ReadLine(wstrLine);
        ZTSTD_TrimRight(wstrLine);
        if (wstrLine.size() > kMaxSuffixLength)
            wstrLine.resize(kMaxSuffixLength);
        return wstrLine;
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        // No marker is the main installation: nothing to report.
        if (!ZTSTDCONF::IsFileNotFound(pError))
            ZTERR_TRACE_CAUGHT(5, pError, L"STPREFIX", "ZTSTD::GetFileMarkerSuffix");
        return std::wstring();
    }
}
