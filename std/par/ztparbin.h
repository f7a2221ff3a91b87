// The binary form of a container: the writer walks the tree through its
// enumeration, the reader rebuilds it through the values factory.
#pragma once

#include <cstdint>

#include "std/base/cpointer.h"
#include "std/par/ztbinstream.h"
#include "std/par/ztparfactory.h"
#include "std/par/ztpooledstrings.h"
#include "std/par/ztreusebuf.h"

namespace ZTPAR {

inline constexpr char kBinaryMarker[16] = {'<', '!', '-', '-', 'Z', 'T', 'P', 'A',
                                               'R', 'B', 'I', 'N', ' ', '-', '-', '>'};
inline constexpr uint32_t kBinaryHeaderLength = 28;
inline constexpr uint32_t kNullContainer = 0xFFFFFFFF;

// Containers and arrays nest at most this deep in either direction: deeper
// input would exhaust the stack of the thread that reads it.
inline constexpr int kMaxNesting = 128;

// Lives on the stack for one write, as ZTSTD::StackRcClassImpl<CParamsBinWriter>:
// counting does nothing.
class CParamsBinWriter : public EnumValuesCallback {
public:
    CParamsBinWriter(CBinWriter& writer, const SerFormat& format) : m_writer(writer), m_format(format) {}

    bool QueryInterface(const char* szInterface, void** ppObject) override;
    bool OnValue(const wchar_t* szwName, Value* pValue) override;

    void WriteParamsBinary(Params* pParams);
    void WriteValueBinary(Value* pValue);

private:
    void WriteText(const wchar_t* szwText);
    void WriteNested(Value* pValue, int32_t nType);

    CBinWriter& m_writer;
    SerFormat m_format;
    int m_nDepth = 0;
};

class CParamsBinReader {
public:
    CParamsBinReader(CBinReader& reader, const SerFormat& format, uint32_t dwOptions);

    void ReadParamsBinary(Params** ppParams);
    void ReadValueBinary(Value** ppValue);

private:
    // A count refused when negative or above the limit; with bNullContainer
    // the null container's count passes as it is.
    uint32_t ReadCount(bool bNullContainer = false);
    // The entries of one container record into pParams; false for the null container.
    bool ReadEntries(Params* pParams);
    // Reads a wide string at the top of the wide buffer; returns its offset.
    size_t ReadWide(size_t nBase);
    const char* ReadNarrow();
    void ReadString(Value** ppValue);
    void ReadDate(Value** ppValue);
    void ReadBinary(Value** ppValue);
    void ReadArray(Value** ppValue);
    void ReadNestedParams(Value** ppValue);
    void EnterNesting();

    CBinReader& m_reader;
    SerFormat m_format;
    // Names of the entries being read stay in the wide buffer below m_nWideTop.
    ReusableBuffer<wchar_t> m_wide;
    size_t m_nWideTop = 0;
    ReusableBuffer<char> m_narrow;
    ZTSTD::CPointer<ValuesFactory> m_pFactory;
    ZTSTD::CPointer<PooledStrings> m_pStrings;
    int m_nDepth = 0;
};

}  // namespace ZTPAR
