/*
 * Builds the request's registry path and detects withdrawal by reopening that key; any open error
 * counts as withdrawn.
 */
#include "rovik/ombrel/request.h"

#include "afxlite/afxregkey.h"
#include "rovik/ombrel/globals.h"

CStringW GetRequestKeyPath(const CStringW& strRequestId)
{
    return CStringW(kRequestKeyPrefix) + strRequestId;
}

bool IsRequestWithdrawn()
{
    CRegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, GetRequestKeyPath(g_strRequestId), KEY_READ) != ERROR_SUCCESS;
}
