/*
 * Serializes a parameter container to a stream, as XML or in a binary form chosen by the
 * ZTPAR_SF_BINARY flag, and can compute a checksum of the output at the same time. The binary path
 * writes a header and then walks the container: WriteParamsBinary hands the writer itself to the
 * enumerator, which calls back OnValue for each entry, and WriteValueBinary returns to
 * WriteParamsBinary through WriteNested for containers inside. All output passes through one
 * buffered writer, so it must be flushed before the checksum is read.
 */
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

#include "std/base/cpointer.h"
#include "std/base/fatal.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/par/ztparbin.h"
#include "std/par/ztparxml.h"
#include "std/par/ztvaluevisit.h"

namespace ZTPAR {

// A null result means that no checksum was asked for; a failed allocation is raised as an error
// instead.
std::unique_ptr<CrcState> NewCrcStateIf(bool bWanted) {
    if (!bWanted)
        return nullptr;
    std::unique_ptr<CrcState> pState(new (std::nothrow) CrcState);
    if (!pState)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::OutOfMemory, nullptr);
    return pState;
}

namespace {

// Callers pass their own line, so the error points at the check that failed.
[[noreturn]] void ThrowCorrupt(int nLine) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::CorruptData, __FILE__, nLine, nullptr);
}

}  // namespace

bool CParamsBinWriter::QueryInterface(const char* szInterface, void** ppObject) {
    return ZTSTD::QueryInterfaceTable(szInterface, ppObject, this, {{"ZTPAR::EnumValuesCallback", this}});
}

bool CParamsBinWriter::OnValue(const wchar_t* szwName, Value* pValue) {
    if (!(szwName != nullptr && szwName[0] != 0 && pValue != nullptr))
        ZTSTD_THROW_ASSERTION("szwName != NULL && szwName[0] != 0 && pValue != NULL");
    WriteText(szwName);
    WriteValueBinary(pValue);
    return true;
}

// The length counts characters, not bytes, and no terminator follows: with two-byte characters,
// "ab" is written as 2 and then four bytes. Null and empty text both come out as a bare 0.
void CParamsBinWriter::WriteText(const wchar_t* szwText) {
    const size_t nLength = szwText ? std::wcslen(szwText) : 0;
    m_writer.WriteField(static_cast<uint32_t>(nLength));
    m_writer.Write(szwText, nLength * sizeof(wchar_t));
}

void CParamsBinWriter::WriteParamsBinary(Params* pParams) {
    if (!pParams) {
        // Stands where the count would, so a null container stays distinct from an empty one,
        // whose count is 0.
        m_writer.WriteField(kNullContainer);
        return;
    }
    const uint32_t nCount = pParams->GetSize();
    ZTSTD::CPointer<EnumValues> pEnum;
    // Asked for before the count is written, so a container that cannot be enumerated puts nothing
    // of itself into the output.
    if (!pParams->QueryInterface("ZTPAR::EnumValues", reinterpret_cast<void**>(&pEnum)) || !pEnum)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
    m_writer.WriteField(nCount);
    pEnum->Enumerate(this);
}

void CParamsBinWriter::WriteNested(Value* pValue, int32_t nType) {
    // Arrays and containers share this depth. The outermost container is not counted, because
    // serialization calls WriteParamsBinary directly.
    if (++m_nDepth > kMaxNesting)
        ThrowCorrupt(__LINE__);
    if (nType == PARAMS_T) {
        WriteParamsBinary(static_cast<ParamsValue*>(pValue)->GetValue());
    } else {
        auto* pArray = static_cast<ArrayValue*>(pValue);
        const size_t nSize = pArray->GetSize();
        m_writer.WriteField(static_cast<uint32_t>(nSize));
        for (size_t i = 0; i < nSize; ++i)
            WriteValueBinary(pArray->GetAt(i));
    }
    --m_nDepth;
}

void CParamsBinWriter::WriteValueBinary(Value* pValue) {
    if (!pValue) {
        m_writer.WriteField(static_cast<uint8_t>(0));
        return;
    }
    const int32_t nType = pValue->GetType();
    if (nType < EMPTY_T || nType > ARRAY_T)
        ThrowCorrupt(__LINE__);
    // Tags are shifted up by one because 0 already marks a null value.
    m_writer.WriteField(static_cast<uint8_t>(nType + 1));
    // The last handler is a template and fits the numeric types exactly, so it wins over the plain
    // Value handler, which would need a conversion to the base. A new value type without its own
    // handler would therefore land in the template.
    VisitValue(pValue, Overloaded{
        [this](StringValue* p) { WriteText(p->GetValue()); },
        [this](BoolValue* p) { m_writer.WriteField(static_cast<uint8_t>(p->GetValue() ? 1 : 0)); },
        // Held in 32 bits, written in 64.
        [this](DateTimeValue* p) { m_writer.WriteField(static_cast<int64_t>(p->GetValue())); },
        [this](DateValue* p) {
            const char* szDate = p->GetValue();
            const size_t nLength = szDate ? std::strlen(szDate) : 0;
            m_writer.WriteField(static_cast<uint32_t>(nLength));
            m_writer.Write(szDate, nLength);
        },
        [this](BinaryValue* p) {
            const size_t nSize = p->GetSize();
            m_writer.WriteField(static_cast<uint32_t>(nSize));
            if (nSize > 0)
                m_writer.Write(p->GetValue(), nSize);
        },
        [this, nType](ParamsValue* p) { WriteNested(p, nType); },
        [this, nType](ArrayValue* p) { WriteNested(p, nType); },
        [](Value*) {},  // EMPTY_T: the tag alone
        // Integers and floating-point numbers as they are.
        [this](auto* p) -> void { m_writer.WriteField(p->GetValue()); },
    });
}

}  // namespace ZTPAR

void ZTPAR_SerializeToStream(ZTPAR::WriteStream* pFs, const ZTPAR::SerFormat* pFormat, ZTPAR::Params* pParams,
                             uint32_t* pCrc, int nBufferSize) {
    // Either target may be missing, but not both: a null stream with pCrc set asks for the
    // checksum alone.
    if (!pFs && !pCrc)
        ZTSTD_THROW_BAD_PARAM("pFs");
    if (!pFormat)
        ZTSTD_THROW_BAD_PARAM("pFormat");
    if (pFormat->nSize != sizeof(ZTPAR::SerFormat) || pFormat->nVersion > 1)
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
    const std::unique_ptr<ZTPAR::CrcState> pCrcState = ZTPAR::NewCrcStateIf(pCrc != nullptr);
    ZTPAR::CBinWriter writer(pFs, pFormat->dwFlags, pCrcState.get(), nBufferSize);
    if (!(pFormat->dwFlags & ZTPAR_SF_BINARY)) {
        ZTPAR::WriteParamsXml(writer, pParams);
    } else {
        // The header order is fixed: marker, header length, version, flags. The XML branch writes
        // none of these here.
        writer.Write(ZTPAR::kBinaryMarker, sizeof(ZTPAR::kBinaryMarker));
        writer.WriteField(ZTPAR::kBinaryHeaderLength);
        writer.WriteField(pFormat->nVersion);
        writer.WriteField(pFormat->dwFlags);
        ZTSTD::StackRcClassImpl<ZTPAR::CParamsBinWriter> binWriter(writer, *pFormat);
        binWriter.WriteParamsBinary(pParams);
    }
    writer.Flush(true);
    // Set only after the final flush, so an error on the way leaves the caller's variable
    // untouched.
    if (pCrc)
        *pCrc = pCrcState->checksum();
}

void ZTPAR_SerializeToStream(ZTPAR::WriteStream* pFs, const ZTPAR::SerFormat* pFormat, ZTPAR::Params* pParams,
                             uint32_t* pCrc) {
    ZTPAR_SerializeToStream(pFs, pFormat, pParams, pCrc, -1);
}
