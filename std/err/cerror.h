// The error object of the framework.
#pragma once

#include <string>
#include <vector>

#include "std/base/cpointer.h"
#include "std/err/error.h"

namespace ZTERR {

// Joins the three interfaces in one base, so that ZTBaseImpl can wrap them all as a single counted
// object.
class CErrorBase : public Error, public Error2, public ErrorLocalization2 {};

// Module, id, file, line and template are fixed at construction. Message, subcode, inner error and
// localisation records can change later.
class CError : public ZTSTD::ZTBaseImpl<CErrorBase> {
public:
    // One localisation record; records chain newest first.
    class LocInfo : public ZTSTD::ZTBaseImpl<ZTSTD::ZTBase> {
    public:
        // Zero together with an empty format means that nothing is set.
        int m_nId = 0;
        // The template as it was translated when the record was made. ZTERR_GetLocalizedMessage
        // falls back on it when its own lookup finds nothing.
        std::wstring m_wstrFormat;
        std::wstring m_wstrModule;
        // In insert order: element 0 fills %1.
        std::vector<std::wstring> m_vecParams;
        // Owns the next older record; null ends the chain.
        ZTSTD::CPointer<LocInfo> m_pNext;

        LocInfo* CloneChain() const;
    };

    CError(const wchar_t* szwModule, int nCode, const char* szFile, int nLine, const wchar_t* szwTemplate);

    // Formats the template into the message: buffers of 128 up to 8192
    // characters, or only the largest one.
    void FormatMessageV(va_list args, bool bLargestOnly);
    void SetMessageText(const wchar_t* szwText);

    // Error and Error2
    const wchar_t* GetModule() override { return m_wstrModule.c_str(); }
    int GetId() override { return m_nId; }
    int GetErrorSubcode() override { return m_nSubcode; }
    const char* GetFileName() override { return m_strFile.c_str(); }
    int GetLine() override { return m_nLine; }
    const wchar_t* GetMsg() override { return m_wstrMessage.c_str(); }
    // Makes a single try with the largest buffer, so at most 8191 characters are kept.
    void SetMessage(va_list args) override { FormatMessageV(args, true); }
    void SetErrorSubcode(int nSubcode) override { m_nSubcode = nSubcode; }
    // Adds no reference, like GetError; whoever keeps the pointer longer than the error is held
    // must call AddRef.
    Error2* GetError2() override { return this; }
    Error* GetError() override { return this; }
    void SetPrevError(Error* pError) override;
    void SetPrevError2(Error2* pError) override;
    void GetPrevError(Error** ppError) override;
    void GetPrevError2(Error2** ppError) override;
    bool Clone(Error2** ppError) override;

    // ZTBaseQI
    bool QueryInterface(const char* szInterface, void** ppObject) override;

    // ErrorLocalization2
    void LocSetInfo(const LocParams& params) override { LocSetInfo2(params, nullptr); }
    int LocGetFormatId() override;
    const wchar_t* LocGetFormatString() override;
    const wchar_t* LocGetPar(int i) override;
    int LocGetParCount() override;
    bool LocIsSet() override;
    const wchar_t* LocGetModule() override;
    void LocSetInfo2(const LocParams& params, const wchar_t* szwDefaultTemplate) override;

private:
    // Private, so an error lives on the heap and ends through its reference count, not by delete
    // or scope.
    ~CError() override = default;
    ZTSTD::CPointer<LocInfo> NewestRecord();
    bool WouldCloseCycle(Error* pError);

    int m_nId;
    int m_nSubcode = 0;
    // Must stay declared before m_wstrMessage, which the constructor initialises from it.
    std::wstring m_wstrTemplate;
    std::wstring m_wstrMessage;
    std::wstring m_wstrModule;
    std::string m_strFile;
    int m_nLine;
    // An owning link. SetPrevError refuses rings, whose members would also keep each other from
    // being freed.
    ZTSTD::CPointer<Error> m_pPrevError;
    // The newest record; null until the first LocSetInfo or LocSetInfo2.
    ZTSTD::CPointer<LocInfo> m_pLocInfo;
};

}  // namespace ZTERR
