/*
 * Prints an error as its id, subcode and message, followed in the long form by a data marker and a
 * detail line. A null error prints nothing.
 */
#include "std/rpt/zterrdescription.h"

#include <string>
#include <vector>

#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errloc.h"
#include "std/rpt/ztreport.h"

std::wostream& operator<<(std::wostream& out, const ZTERR::ErrorDescription& description) {
    ZTERR::Error* pError = description.error;
    if (!pError)
        return out;
    out << L"#" << pError->GetId();
    const int nSubcode = pError->GetErrorSubcode();
    // Shown unsigned here but signed in the details: 0x80070005 prints as 2147942405 here and as
    // -2147024891 there.
    if (nSubcode != 0)
        out << L" (" << static_cast<unsigned>(nSubcode) << L") ";
    else
        out << L" ";
    const wchar_t* szwMessage = pError->GetMsg();
    std::wstring wstrLocalized;
    // The localized text is used only when the lookup succeeds; otherwise the raw message is
    // printed. The details below always carry the raw one.
    if (ZTERR_IsErrorLocalized(pError) && ZTERR_GetLocalizedMessage(pError, wstrLocalized))
        out << wstrLocalized;
    else if (szwMessage && *szwMessage)
        out << szwMessage;
    if (description.bShort)
        return out;
    std::wstring wstrTemplate;
    ZTERR_GetLocTemplate(L"ZTSTD", 8, wstrTemplate, L"Error information: %1/%2 (%3), %4, %5");
    const ZTSTD_WideFromAnsi wstrFile(pError->GetFileName());
    std::wstring wstrDetails;
    ZTSTD_FormatInsertsV(wstrDetails, wstrTemplate,
                         {std::to_wstring(pError->GetId()), std::to_wstring(nSubcode), szwMessage ? szwMessage : L"",
                          wstrFile.Get() ? wstrFile.Get() : L"", std::to_wstring(pError->GetLine())});
    return out << ZTSTD_REPORT_DATA_MARKER << wstrDetails << L"\n";
}
