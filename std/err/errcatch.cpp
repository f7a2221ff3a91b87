/*
 * Turns the exception being handled into an error pointer whose reference the caller takes over.
 */
#include "std/err/errcatch.h"

#include <exception>

#include "std/err/errcodes.h"

ZTERR::Error* ZTERR_ConvertCaughtException(const char* szFile, int nLine) {
    ZTERR::Error* pResult = nullptr;
    try {
        // Throws the current exception again to sort it by type. Outside a catch handler there is
        // none, and the process would terminate.
        throw;
    } catch (ZTERR::Error* pError) {
        if (pError)
            return pError;
        // A thrown null pointer is reported as lack of memory.
        ZTERR_CreateError(&pResult, L"ZTSTD", ZTSTD_ERR::OutOfMemory, szFile, nLine, nullptr);
    } catch (const std::exception& e) {
        ZTERR_CreateError(&pResult, L"ZTSTD", ZTSTD_ERR::Unspecified, szFile, nLine, L"%hs", e.what());
    } catch (...) {
        ZTERR_CreateError(&pResult, L"ZTSTD", ZTSTD_ERR::UnexpectedFault, szFile, nLine, nullptr);
    }
    return pResult;
}
