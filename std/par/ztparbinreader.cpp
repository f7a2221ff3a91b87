/*
 * Rebuilds a container from a stream, as binary when it opens with the marker and as XML
 * otherwise. The entry point reads the header, then one CParamsBinReader descends through the
 * data: ReadEntries reads a name and calls ReadValueBinary, which chooses a reader by tag and so
 * returns to ReadEntries or ReadArray for nested data. Two buffers are reused throughout, the wide
 * one also acting as a stack of names still in use. Declared lengths and counts are checked before
 * memory is taken for them, and the caller receives a container only once it is complete.
 */
#include <algorithm>
#include <memory>
#include <new>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcodes.h"
#include "std/memory/ztmemchunk.h"
#include "std/par/ztparbin.h"
#include "std/par/ztparxml.h"

namespace ZTPAR {

namespace {

// Longest single string accepted, in wchar_t units here and in bytes for the narrow limit below; a
// longer declared length is refused before its buffer grows.
constexpr uint32_t kMaxWideUnits = 0x1000000;
constexpr uint32_t kMaxNarrowBytes = 0x2000000;
// The ceiling for ReadCount when the caller gives no size hint.
constexpr uint32_t kDefaultCountLimit = 0x2000000;
constexpr size_t kDefaultBuffer = 65536;
// Strings, binary data and arrays are read in steps that start here and
// double, so memory follows the bytes that actually arrive.
constexpr size_t kFirstStep = 65536;
// Counted in array elements, not bytes.
constexpr size_t kFirstArrayStep = 1024;

// A new value of the factory's kind, set to the datum read.
template <class TValue, class TDatum>
void NewValue(ValuesFactory* pFactory, void (ValuesFactory::*create)(TValue**), TDatum datum, Value** ppValue) {
    // The holder releases the new value if SetValue throws, and the caller's pointer is written
    // only after it succeeds.
    ZTSTD::CPointer<TValue> p;
    (pFactory->*create)(&p);
    p->SetValue(datum);
    *ppValue = p.Detach();
}

[[noreturn]] void ThrowCorrupt(int nLine) {
    ZTERR_throwError(L"ZTSTD", ZTSTD_ERR::CorruptData, __FILE__, nLine, nullptr);
}

// Size of the next step of a read of nTotal elements of which nGot are in.
size_t NextStep(size_t nGot, size_t nTotal, size_t nFirst, size_t nRoom) {
    // Takes the largest of double what is in, the first step and the room already at hand, but
    // never more than the total. With nothing to reuse, 200000 elements and a first step of 65536
    // give 65536, 131072 and then 200000.
    return std::min(nTotal, std::max({nGot * 2, nFirst, nRoom}));
}

void ReleaseChunk(void*, void* pContext) { static_cast<ZTSTD::MemoryChunk2*>(pContext)->Release(); }

}  // namespace

CParamsBinReader::CParamsBinReader(CBinReader& reader, const SerFormat& format, uint32_t dwOptions)
    : m_reader(reader), m_format(format) {
    ZTPAR_GetValuesFactory(&m_pFactory);
    // Bit 0 sends string values through the shared pool object; without it m_pStrings stays null
    // and ReadString makes a new value each time.
    if (dwOptions & 1)
        m_pStrings.Attach(new ZTSTD::RcClassImpl<PooledStringsImpl>(m_pFactory.Get()));
}

uint32_t CParamsBinReader::ReadCount(bool bNullContainer) {
    const uint32_t nCount = m_reader.ReadField<uint32_t>();
    // Tested first because this count is negative as a signed number and would be refused by the
    // next check.
    if (bNullContainer && nCount == kNullContainer)
        return nCount;
    if (static_cast<int32_t>(nCount) < 0 || nCount > m_reader.GetCountLimit())
        ThrowCorrupt(__LINE__);
    return nCount;
}

void CParamsBinReader::EnterNesting() {
    // A depth of 128 passes and 129 is refused. The outermost container is not counted, as
    // ReadParamsBinary does not come through here.
    if (++m_nDepth > kMaxNesting)
        ThrowCorrupt(__LINE__);
}

// Returns the offset just past the terminator. With nBase 0 and a length of 3, the text fills 0 to
// 2, the terminator sits at 3 and the result is 4.
size_t CParamsBinReader::ReadWide(size_t nBase) {
    const uint32_t nLength = m_reader.ReadField<uint32_t>();
    if (nLength > kMaxWideUnits)
        ThrowCorrupt(__LINE__);
    size_t nGot = 0;
    // The body runs once even for length 0, so that Reserve makes room for the terminator.
    do {
        const size_t nRoom = m_wide.GetCount() > nBase ? m_wide.GetCount() - nBase - 1 : 0;
        const size_t nStep = NextStep(nGot, nLength, kFirstStep, nRoom);
        // The second argument covers the names below nBase as well as the part already read, since
        // both must survive when the buffer grows.
        m_wide.Reserve(nBase + nStep + 1, nBase + nGot);
        m_reader.Read(m_wide.Get() + nBase + nGot, (nStep - nGot) * sizeof(wchar_t));
        nGot = nStep;
    } while (nGot < nLength);
    m_wide.At(nBase + nLength) = 0;
    return nBase + nLength + 1;
}

const char* CParamsBinReader::ReadNarrow() {
    const uint32_t nLength = m_reader.ReadField<uint32_t>();
    if (nLength > kMaxNarrowBytes)
        ThrowCorrupt(__LINE__);
    size_t nGot = 0;
    do {
        const size_t nRoom = m_narrow.GetCount() ? m_narrow.GetCount() - 1 : 0;
        const size_t nStep = NextStep(nGot, nLength, kFirstStep, nRoom);
        m_narrow.Reserve(nStep + 1, nGot);
        m_reader.Read(m_narrow.Get() + nGot, nStep - nGot);
        nGot = nStep;
    } while (nGot < nLength);
    m_narrow.At(nLength) = 0;
    return m_narrow.Get();
}

// For the null container the caller's pointer is left as it was and the empty container made here
// is released.
void CParamsBinReader::ReadParamsBinary(Params** ppParams) {
    ZTSTD::CPointer<Params> pParams;
    ZTPAR_CreateParams(&pParams);
    if (ReadEntries(pParams))
        *ppParams = pParams.Detach();
}

bool CParamsBinReader::ReadEntries(Params* pParams) {
    const uint32_t nCount = ReadCount(true);
    if (nCount == kNullContainer)
        return false;
    // Each name stays at nBase while its value is read, and nested names and strings go above
    // m_nWideTop. With nBase 0 and the name "ab", the value's text starts at offset 3; the top
    // then drops back for the next entry.
    const size_t nBase = m_nWideTop;
    for (uint32_t i = 0; i < nCount; ++i) {
        m_nWideTop = ReadWide(nBase);
        // Only the terminator was added, so the name is empty, which AddValue would refuse as
        // well.
        if (m_nWideTop == nBase + 1)
            ThrowCorrupt(__LINE__);
        ZTSTD::CPointer<Value> pValue;
        ReadValueBinary(&pValue);
        // Tag 0 yields no value, which an array may contain but a named entry may not.
        if (!pValue)
            ThrowCorrupt(__LINE__);
        // The name's address is worked out only now, because reading the value may have moved the
        // buffer. A name that occurs twice makes AddValue throw, so the whole read fails.
        pParams->AddValue(m_wide.Get() + nBase, pValue);
        m_nWideTop = nBase;
    }
    return true;
}

void CParamsBinReader::ReadString(Value** ppValue) {
    // The top is not raised, so the next wide read overwrites this text; it is needed only until
    // the value is set.
    ReadWide(m_nWideTop);
    const wchar_t* szwText = m_wide.Get() + m_nWideTop;
    if (m_pStrings) {
        m_pStrings->GetStringValue(szwText, ppValue);
        return;
    }
    ZTSTD::CPointer<StringValue> p;
    m_pFactory->CreateStringValue(&p);
    p->SetValue(szwText);
    *ppValue = p.Detach();
}

void CParamsBinReader::ReadDate(Value** ppValue) {
    const char* szDate = ReadNarrow();
    ZTSTD::CPointer<DateValue> p;
    m_pFactory->CreateDateValue(&p);
    p->SetValue(szDate);
    *ppValue = p.Detach();
}

void CParamsBinReader::ReadBinary(Value** ppValue) {
    const uint32_t nCount = ReadCount();
    ZTSTD::CPointer<BinaryValue> p;
    m_pFactory->CreateBinaryValue(&p);
    if (nCount > 0) {
        ZTSTD::CPointer<ZTSTD::MemoryChunk2> pChunk;
        ZTSTD_AllocMemoryChunkEx(std::min<size_t>(nCount, kFirstStep), &pChunk);
        size_t nGot = 0;
        while (nGot < nCount) {
            const size_t nStep = NextStep(nGot, nCount, kFirstStep, pChunk->GetDataSize());
            if (nStep > pChunk->GetDataSize())
                pChunk->Resize(nStep);
            m_reader.Read(static_cast<unsigned char*>(pChunk->GetDataPtr()) + nGot, nStep - nGot);
            nGot = nStep;
        }
        void* pData = pChunk->GetDataPtr();
        // The value adopts the chunk's block; its callback drops the chunk.
        p->SetValue(pData, nCount, ReleaseChunk, pChunk.Get());
        // Given up only after SetValue returns: from then on the chunk's reference belongs to the
        // value's callback, and releasing it here too would drop it twice.
        pChunk.Detach();
    }
    *ppValue = p.Detach();
}

void CParamsBinReader::ReadArray(Value** ppValue) {
    const uint32_t nCount = ReadCount();
    EnterNesting();
    ZTSTD::CPointer<ArrayValue> p;
    m_pFactory->CreateArrayValue(&p);
    size_t nSized = 0;
    for (uint32_t i = 0; i < nCount; ++i) {
        // The array grows just before the first index that does not fit. A count of 5000 is sized
        // to 1024, 2048, 4096 and finally 5000, so a large count backed by little data takes
        // little memory.
        if (i == nSized) {
            nSized = NextStep(nSized, nCount, kFirstArrayStep, 0);
            p->SetSize(nSized);
        }
        ZTSTD::CPointer<Value> pElement;
        ReadValueBinary(&pElement);
        // An element with tag 0 is skipped, leaving its slot as SetSize made it.
        if (pElement)
            p->SetAt(i, pElement);
    }
    --m_nDepth;
    *ppValue = p.Detach();
}

void CParamsBinReader::ReadNestedParams(Value** ppValue) {
    EnterNesting();
    // The new value already holds an empty container: the entries go there.
    ZTSTD::CPointer<ParamsValue> p;
    m_pFactory->CreateParamsValue(&p);
    if (!ReadEntries(p->GetValue()))
        p->SetValue(nullptr);
    // Not reached when an entry throws, which is harmless because the reader is then abandoned
    // along with its depth.
    --m_nDepth;
    *ppValue = p.Detach();
}

// The tag is the value type plus one, which leaves 0 free to mean no value; ppValue is then
// untouched.
void CParamsBinReader::ReadValueBinary(Value** ppValue) {
    const uint8_t nTag = m_reader.ReadField<uint8_t>();
    switch (nTag) {
    case 0:
        return;
    case STRING_T + 1:
        return ReadString(ppValue);
    case BOOL_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateBoolValue, m_reader.ReadField<uint8_t>() != 0, ppValue);
    case INT_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateIntValue, m_reader.ReadField<int32_t>(), ppValue);
    case LONG_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateLongValue, m_reader.ReadField<int64_t>(), ppValue);
    case DATE_TIME_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateDateTimeValue,
                        static_cast<int32_t>(m_reader.ReadField<int64_t>()), ppValue);
    case DATE_T + 1:
        return ReadDate(ppValue);
    case BINARY_T + 1:
        return ReadBinary(ppValue);
    case FLOAT_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateFloatValue, m_reader.ReadField<float>(), ppValue);
    case DOUBLE_T + 1:
        return NewValue(m_pFactory.Get(), &ValuesFactory::CreateDoubleValue, m_reader.ReadField<double>(), ppValue);
    case PARAMS_T + 1:
        return ReadNestedParams(ppValue);
    case ARRAY_T + 1:
        return ReadArray(ppValue);
    default:  // EMPTY_T has no value of its own, and nothing lies above ARRAY_T
        ThrowCorrupt(__LINE__);
    }
}

}  // namespace ZTPAR

void ZTPAR_DeserializeFromStream(ZTPAR::ReadStream* pFs, uint32_t dwOptions, ZTPAR::SerFormat* pFormat,
                                 ZTPAR::Params** ppParams, uint32_t* pCrc, uint32_t nSizeHint) {
    if (!pFs)
        ZTSTD_THROW_BAD_PARAM("pFs");
    if (!pFormat)
        ZTSTD_THROW_BAD_PARAM("pFormat");
    // The pointer must arrive null, since a reference already in it would be overwritten and lost.
    if (!ppParams || *ppParams)
        ZTSTD_THROW_BAD_PARAM("ppParams");
    // The caller must set nSize before the call, although the other format fields are filled in
    // from a binary header.
    if (pFormat->nSize != sizeof(ZTPAR::SerFormat))
        ZTERR_THROW(L"ZTSTD", ZTSTD_ERR::NotImplemented, nullptr);
    const std::unique_ptr<ZTPAR::CrcState> pCrcState = ZTPAR::NewCrcStateIf(pCrc != nullptr);
    // A hint of 1000 gives a buffer of 1000 bytes and a count limit of 1000; a hint of 100000
    // keeps the default buffer but limits counts to 100000. Every counted item takes at least one
    // byte, so a true size also bounds the counts.
    const size_t nBuffer = nSizeHint > 0 && nSizeHint < ZTPAR::kDefaultBuffer ? nSizeHint : ZTPAR::kDefaultBuffer;
    const uint32_t nLimit = nSizeHint ? nSizeHint : ZTPAR::kDefaultCountLimit;
    ZTPAR::CBinReader reader(pFs, pCrcState.get(), nBuffer, nLimit, nSizeHint);

    ZTSTD::CPointer<ZTPAR::Params> pParams;
    char achMarker[sizeof(ZTPAR::kBinaryMarker)];
    reader.Read(achMarker, sizeof(achMarker));
    if (std::memcmp(achMarker, ZTPAR::kBinaryMarker, sizeof(achMarker)) != 0) {
        // The bytes just compared are part of the XML text, so they go back before it is parsed.
        reader.PutBack(sizeof(achMarker));
        ZTPAR::ReadParamsXml(reader, &pParams);
    } else {
        reader.ReadField<uint32_t>();  // the header length is not relied on
        pFormat->nVersion = reader.ReadField<uint32_t>();
        pFormat->dwFlags = reader.ReadField<uint32_t>();
        // Built after the header fields are stored, because the reader copies the format.
        ZTPAR::CParamsBinReader binReader(reader, *pFormat, dwOptions);
        binReader.ReadParamsBinary(&pParams);
    }
    reader.FeedConsumed();
    if (pCrc)
        *pCrc = pCrcState->checksum();
    *ppParams = pParams.Detach();
}
