/*
 * Short report forms that forward to the virtual Report with an empty component, a fixed file and
 * line, and a severity of their own. The unsigned id is cast to signed, so 0xFFFFFFFF arrives as
 * -1.
 */
#include "std/rpt/ztreporter.h"

namespace {
// The position the short forms have always given.
constexpr char kFormsFile[] = "include\\std/rpt/reporter_intrenal";
}  // namespace

void ZTSTD::Reporter::ReportError2(const wchar_t* szwText, uint32_t nId) {
    Report(szwText, static_cast<int32_t>(nId), L"", kFormsFile, 84, 4);
}
void ZTSTD::Reporter::ReportError(const wchar_t* szwText, uint32_t nId) {
    Report(szwText, static_cast<int32_t>(nId), L"", kFormsFile, 89, 3);
}
void ZTSTD::Reporter::ReportInfo(const wchar_t* szwText, uint32_t nId) {
    Report(szwText, static_cast<int32_t>(nId), L"", kFormsFile, 94, 1);
}
void ZTSTD::Reporter::ReportWarning(const wchar_t* szwText, uint32_t nId) {
    Report(szwText, static_cast<int32_t>(nId), L"", kFormsFile, 99, 2);
}
