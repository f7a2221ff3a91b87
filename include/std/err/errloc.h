// Translated texts: the translation of a text, the templates of the error
// modules translated, numbered inserts, the localised message of an error.
#pragma once

#include <string>
#include <vector>

#include "std/err/error.h"

namespace ZTSTD {
// The translation of szwText (null means ""), or the text itself when there is
// none or no string table is running.
std::wstring LocalizeString(const wchar_t* szwText);
}  // namespace ZTSTD

// The string table, which starts above this module, translates through this
// seam while it runs; without it every text stays as written.
using ZTSTD_TranslateFn = void (*)(const wchar_t* szwText, std::wstring& wstrResult);
void ZTSTD_SetTranslator(ZTSTD_TranslateFn pfnTranslate);

// Fills the numbered inserts %1 to %99 of the format with the arguments; %%,
// "% ", "%." and "%!" give the second character, %n a line feed, %0 ends the
// text. A null or empty format is "<Missed format string>". nCount -1 counts
// the arguments up to the first null one; a null argument gives nothing and
// an insert beyond the count a question mark.
void ZTSTD_FormatInsertsText(const wchar_t* szwFormat, const wchar_t* const* pArgs, int nCount,
                             std::wstring& wstrResult);
void ZTSTD_FormatInsertsV(std::wstring& wstrResult, const std::wstring& wstrFormat,
                          const std::vector<std::wstring>& vecArgs);

// The template registered for (module, id), translated; when that is empty,
// the default (null means empty). True when the result is not empty.
bool ZTERR_GetLocTemplate(const wchar_t* szwModule, int nId, std::wstring& wstrResult,
                          const wchar_t* szwDefaultText);
// The newest localisation record of the error, its template translated and
// filled with the record's arguments; true when one was produced.
bool ZTERR_GetLocalizedMessage(ZTERR::Error* pError, std::wstring& wstrResult);
