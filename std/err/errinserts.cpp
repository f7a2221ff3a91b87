/*
 * Expands templates whose inserts are numbered %1 to %99, in the style of the Windows message
 * functions. One pass copies plain characters and replaces each percent sequence.
 * ZTSTD_FormatInsertsV prepares an array of pointers from a vector of strings and calls the same
 * routine.
 */
#include "std/err/errloc.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

// The result is cleared first, so wstrResult must not own the format or an argument.
void ZTSTD_FormatInsertsText(const wchar_t* szwFormat, const wchar_t* const* pArgs, int nCount,
                             std::wstring& wstrResult) {
    wstrResult.clear();
    if (!szwFormat || !*szwFormat)
        szwFormat = L"<Missed format string>";
    // A negative count means that the array ends with a null pointer, which is searched for here.
    if (nCount < 0) {
        nCount = 0;
        while (pArgs && pArgs[nCount])
            ++nCount;
    }
    const wchar_t* p = szwFormat;
    while (*p) {
        if (*p != L'%') {
            wstrResult += *p++;
            continue;
        }
        const wchar_t c = p[1];
        if (c == 0)
            break;  // a percent sign at the very end is dropped
        // These characters stand for themselves after a percent sign: "100%%" gives "100%".
        if (c == L'%' || c == L' ' || c == L'.' || c == L'!') {
            wstrResult += c;
            p += 2;
            continue;
        }
        if (c == L'n') {
            wstrResult += L'\n';
            p += 2;
            continue;
        }
        // "%0" ends the text: "Done%0 more" gives "Done".
        if (c == L'0')
            break;
        if (!IsDigit(c)) {
            ++p;  // the percent sign is dropped, the character read normally
            continue;
        }
        int nInsert = c - L'0';
        p += 2;
        // At most two digits are read, so "%123" is insert 12 followed by "3". The first digit is
        // 1 to 9 here, which keeps nInsert - 1 from going negative.
        if (IsDigit(*p))
            nInsert = nInsert * 10 + (*p++ - L'0');
        if (*p == L'!') {
            // "%1!s!" means the same as "%1".
            if (p[1] == L's' && p[2] == L'!') {
                p += 3;
            } else {
                // Not "!s!": the insert and what was read of it give nothing.
                p += p[1] == L's' ? 2 : 1;
                // For "%1!d!" only "%1!" is skipped, and "d!" follows as plain text.
                continue;
            }
        }
        // A number past the count shows as "?", while a null argument gives nothing: "%1-%2" with
        // the single argument "a" becomes "a-?".
        if (nInsert > nCount)
            wstrResult += L'?';
        else if (const wchar_t* szwArg = pArgs[nInsert - 1])
            wstrResult += szwArg;
    }
}

void ZTSTD_FormatInsertsV(std::wstring& wstrResult, const std::wstring& wstrFormat,
                          const std::vector<std::wstring>& vecArgs) {
    std::vector<const wchar_t*> vecPointers;
    vecPointers.reserve(vecArgs.size());
    for (const std::wstring& wstrArg : vecArgs)
        vecPointers.push_back(wstrArg.c_str());
    // The pointers refer to the strings in vecArgs, so wstrResult must not be one of them. With no
    // arguments the count is 0 and the array is not read.
    ZTSTD_FormatInsertsText(wstrFormat.c_str(), vecPointers.data(), static_cast<int>(vecPointers.size()),
                            wstrResult);
}
