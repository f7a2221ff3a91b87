/*
 * Fills the localized string store from the .pxloc files in the module's folder. LoadStrings first
 * insists on the strings lock, then lists the files and hands each to LoadFile, which reads it
 * into a container and stores one string per name. A failure while listing ends the load, whereas
 * a failure in one file is traced and the next file is still tried; strings stored before it stay.
 */
#include "std/par/ztloadstrings.h"

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/conv/ztconv.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/hstd/ztlocstrings.h"
#include "std/io/ztlisting.h"
#include "std/io/ztmodulepath.h"
#include "std/io/ztpath.h"
#include "std/par/ztgetparamsnames.h"
#include "std/par/ztparams.h"
#include "std/par/ztparser.h"

namespace {

void LoadFile(const std::wstring& wstrPath) {
    ZTSTD::CPointer<ZTPAR::Params> pParams;
    ZTPAR_DeserializeFromFile(wstrPath.c_str(), nullptr, &pParams);
    if (!pParams)
        return;
    // The container is not changed while its names are in use.
    std::vector<const wchar_t*> vecNames;
    ZTPAR::GetParamsNames(pParams, vecNames);
    for (const wchar_t* szwName : vecNames) {
        ZTSTD::CPointer<ZTPAR::Value> pValue;
        std::wstring wstrText;
        // A value that is missing, null or of another type leaves wstrText empty, and the name is
        // still stored with that empty text.
        if (pParams->GetValueNoThrow(szwName, &pValue) && pValue && pValue->GetType() == ZTPAR::STRING_T)
            wstrText = static_cast<ZTPAR::StringValue*>(pValue.Get())->GetValue();
        const ZTSTD_AnsiFromWide key(szwName);
        ZTSTD_StoreLocalizedString(key.Get() ? key.Get() : "", wstrText);
    }
}

}  // namespace

void ZTSTD::LoadStrings() {
    if (!ZTSTD_HasStringsLock())
        ZTSTD_FatalStopFlushTrace();
    std::vector<std::wstring> vecFiles;
    std::wstring wstrFolder;
    try {
        wstrFolder = ZTSTD_GetModuleFolder();
        ZTSTD_GetFilesByMask(ZTSTD_PathJoin(wstrFolder, L"*.pxloc"), vecFiles);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTSTD_TRACE_CAUGHT_TWICE(1, L"ZTERR", "ZTSTD::LoadStrings"));
        return;
    }
    // The listing's order decides which of two files wins.
    for (const std::wstring& wstrFile : vecFiles) {
        try {
            LoadFile(ZTSTD_PathJoin(wstrFolder, wstrFile));
        }
        ZTSTD_CATCH_TRACE_TWICE(1, L"ZTERR", "ZTSTD::LoadStrings")
    }
}
