/*
 * Checks the binary form of a parameter container from both sides: written bytes are compared with
 * hand-built ones, and bytes read must give an equal container or a fixed error code. A header is
 * followed by the entry count, then for each entry the name length, the name, a tag byte and the
 * payload, with numbers in little-endian order. The compressed form is the letters ZLIB and a raw
 * deflate stream of those bytes. KindRows feeds the round trip, while zlib itself supplies the
 * expected CRCs and unpacks compressed output independently.
 */
#include <zlib.h>

#include <cstring>
#include <functional>

#include "support/trace_capture.h"
#include "support/zlib_prefixed.h"
#include "unit/parbin/parbin_fixture.h"

using ZTSTD::CPointer;
using ZTPAR::Value;

namespace {

// Raw inflate of what follows "ZLIB".
Bytes Inflate(const Bytes& compressed) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_GE(compressed.size(), 4u);
    EXPECT_EQ(0, std::memcmp(compressed.data(), "ZLIB", 4));
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum around it. With
    // plain 15, inflate would look for that header and fail.
    EXPECT_EQ(Z_OK, inflateInit2(&z, -15));
    Bytes out;
    uint8_t buffer[4096];
    z.next_in = const_cast<Bytef*>(compressed.data() + 4);
    z.avail_in = static_cast<uInt>(compressed.size() - 4);
    int nResult = Z_OK;
    // Each pass offers the whole buffer again and appends only what was filled: with 1000 bytes
    // left over, 3096 are taken. A cut stream cannot loop forever, since zlib reports an error
    // once it can make no progress.
    while (nResult == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof(buffer);
        nResult = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof(buffer) - z.avail_out));
    }
    EXPECT_EQ(Z_STREAM_END, nResult) << "the deflate stream must be ended";
    inflateEnd(&z);
    return out;
}

class BinForm : public ParUp {};

// The record leaves out the entry count and the name, which OneEntry puts in front of it.
struct KindRow {
    const char* szName;
    std::function<CPointer<Value>()> make;
    Bytes record;  // tag and payload
};

// The bytes of a plain write as a write with other flags gives them.
Bytes WithFlags(Bytes bytes, uint32_t dwFlags) {
    // The flags sit in bytes 24 to 27 of the header. The parameter is a copy, so the caller's
    // bytes stay unchanged.
    const Bytes flags = U32(dwFlags);
    std::copy(flags.begin(), flags.end(), bytes.begin() + 24);
    return bytes;
}

Bytes Repeat(uint8_t b, size_t n) { return Bytes(n, b); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        Append(all, part);
    return all;
}

// The tag is the value's type code plus 1: string has code 1 and tag 2, array has code 11 and tag
// 12. Tag 0 stands for a null element.
std::vector<KindRow> KindRows() {
    Bytes two00(200);
    // The pattern wraps at 256, so byte 37 is 259 - 256 = 3. Varied bytes reveal a shifted or
    // truncated copy that equal ones would hide.
    for (size_t i = 0; i < two00.size(); ++i)
        two00[i] = static_cast<uint8_t>(i * 7);
    float f = 1.5f;
    double d = -2.25;
    Bytes fBytes(4), dBytes(8);
    std::memcpy(fBytes.data(), &f, 4);
    std::memcpy(dBytes.data(), &d, 8);
    // String lengths count 16-bit units, so "hi" has length 2 but 4 bytes of text, while date and
    // binary lengths count bytes. In the array row each null takes one 0 byte between the count 3
    // and the end.
    return {
        {"string", [] { return Str(L"hi"); }, {2, 2, 0, 0, 0, 'h', 0, 'i', 0}},
        {"string without text", [] { return Str(nullptr); }, {2, 0, 0, 0, 0}},
        {"bool true", [] { return NewValue<ZTPAR::BoolValue>(true); }, {3, 1}},
        {"bool false", [] { return NewValue<ZTPAR::BoolValue>(false); }, {3, 0}},
        {"int", [] { return Int(-2); }, {4, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"long", [] { return NewValue<ZTPAR::LongValue>(int64_t{0x0102030405060708}); },
         {5, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"date-time -1", [] { return NewValue<ZTPAR::DateTimeValue>(int64_t{-1}); }, Concat({{6}, Repeat(0xFF, 8)})},
        {"date-time", [] { return NewValue<ZTPAR::DateTimeValue>(int64_t{0x01020304}); }, {6, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"date", [] { return NewValue<ZTPAR::DateValue>("2024-01-02"); },
         Concat({{7}, U32(10), Bytes{'2', '0', '2', '4', '-', '0', '1', '-', '0', '2'}})},
        {"binary 0 bytes", [] { return Binary({}); }, {8, 0, 0, 0, 0}},
        {"binary 200 bytes", [two00] { return Binary(two00); }, Concat({{8}, U32(200), two00})},
        {"float", [] { return NewValue<ZTPAR::FloatValue>(1.5f); }, Concat({{9}, fBytes})},
        {"double", [] { return NewValue<ZTPAR::DoubleValue>(-2.25); }, Concat({{10}, dBytes})},
        {"params with container", [] { return Nested(One(L"x", Int(1))); },
         {11, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 4, 1, 0, 0, 0}},
        {"params without container", [] { return Nested(nullptr); }, {11, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"array with nulls", [] { return Array({CPointer<Value>(), Int(7), CPointer<Value>()}); }, {12, 3, 0, 0, 0, 0, 4, 7, 0, 0, 0, 0}},
    };
}

TEST_F(BinForm, EachKindRoundTripsPlainAndCompressedWithExactBytes) {
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.szName);
        CPointer<Value> pValue = row.make();
        CPointer<ZTPAR::Params> pParams = One(L"v", pValue);
        const Bytes plain = Serialize(pParams);
        EXPECT_EQ(OneEntry(row.record), plain);
        // The same checks run on the plain and the compressed bytes, so both must read back to the
        // same container.
        for (const Bytes& input : {plain, Serialize(pParams, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS)}) {
            CPointer<ZTPAR::Params> pRead = Deserialize(input);
            ASSERT_TRUE(pRead);
            CPointer<Value> pBack;
            pRead->GetValue(L"v", &pBack);
            EXPECT_EQ(pValue->GetType(), pBack->GetType());
            EXPECT_EQ(0, pValue->Compare(pBack));
            // The result is written plain again, even after compressed input, so reading must lose
            // nothing that the byte form holds, entry order and null elements included.
            EXPECT_EQ(plain, Serialize(pRead));
        }
    }
}

TEST_F(BinForm, TheOneIntegerExampleByteForByte) {
    Bytes expected = Header();
    // In order: entry count 1, name length 1, the unit 'a' (0x61, 0), tag 4 for an int, and the
    // value 5.
    Append(expected, {1, 0, 0, 0, 1, 0, 0, 0, 0x61, 0, 4, 5, 0, 0, 0});
    EXPECT_EQ(expected, Serialize(One(L"a", Int(5))));
}

TEST_F(BinForm, NullAndEmptyContainers) {
    Bytes empty = Header();
    Append(empty, U32(0));
    // A count of all ones marks a missing container, which differs from an empty one with count 0.
    // Reading gives a null pointer for the first and a container of size 0 for the second.
    Bytes null = Header();
    Append(null, U32(0xFFFFFFFF));
    EXPECT_EQ(empty, Serialize(NewParams()));
    EXPECT_EQ(null, Serialize(nullptr));
    EXPECT_FALSE(Deserialize(null));
    CPointer<ZTPAR::Params> pEmpty = Deserialize(empty);
    ASSERT_TRUE(pEmpty);
    EXPECT_EQ(0u, pEmpty->GetSize());
}

TEST_F(BinForm, ReadingTolerates) {
    // A bool byte of 2 is true; the header length may hold anything.
    CPointer<ZTPAR::Params> pParams = Deserialize(OneEntry({3, 2}));
    CPointer<Value> pValue;
    pParams->GetValue(L"v", &pValue);
    EXPECT_TRUE(static_cast<ZTPAR::BoolValue*>(pValue.Get())->GetValue());
    Bytes oddHeader = OneEntry({4, 5, 0, 0, 0});
    // Byte 16 is the low byte of the length field. ReadCode gives 0 when nothing was raised.
    oddHeader[16] = 0x77;
    EXPECT_EQ(0, ReadCode(oddHeader));
}

// Reading accepts version 7 and unusual flags and reports them, whereas writing refuses version 2
// with 1194.
TEST_F(BinForm, HeaderVersionAndFlagsComeBack) {
    Bytes input = Header(0x1234);
    input[20] = 7;
    Append(input, U32(0));
    CPointer<ZTPAR::Params> pParams;
    ZTPAR::CMemoryReadStream stream(input.data(), static_cast<uint32_t>(input.size()));
    // Version and flags go in as 0, so the 7 and 0x1234 seen afterwards can only come from the
    // header.
    ZTPAR::SerFormat format{12, 0, 0};
    ZTPAR_DeserializeFromStream(&stream, 0, &format, &pParams, nullptr, 0);
    EXPECT_EQ(7u, format.nVersion);
    EXPECT_EQ(0x1234u, format.dwFlags);
}

TEST_F(BinForm, BadInputsAreRefusedAsCorrupt) {
    const Bytes header = Header();
    // An element takes at least one byte, its tag, so 101 elements cannot fit in an input of 100
    // bytes.
    Bytes hundred = OneEntry(Concat({{12}, U32(101)}));
    hundred.resize(100, 0);
    const struct {
        const char* szName;
        Bytes input;
        // Malformed input gives 1192. A repeated name is well-formed as bytes and keeps its own
        // code, 1043.
        int nCode;
    } rows[] = {
        {"tag 1 (no value kind)", OneEntry({1}), 1192},
        {"tag 13", OneEntry({13}), 1192},
        {"entry count FE FF FF FF", Concat({Header(), U32(0xFFFFFFFE)}), 1192},
        {"array count 101 in 100 bytes", hundred, 1192},
        {"under 16 bytes", Bytes{'<', '!', '-', '-'}, 1192},
        {"ends inside the header", Bytes(header.begin(), header.begin() + 20), 1192},
        {"ends inside a record", OneEntry({4, 1, 2}), 1192},
        {"empty name", Concat({Header(), U32(1), U32(0), {4, 1, 0, 0, 0}}), 1192},
        {"null value", OneEntry({0}), 1192},
        {"negative binary size", OneEntry(Concat({{8}, U32(0x80000000)})), 1192},
        {"string above the unit limit", OneEntry(Concat({{2}, U32(0x1000001)})), 1192},
        {"date above the byte limit", OneEntry(Concat({{7}, U32(0x2000001)})), 1192},
        {"repeated name", Concat({Header(), U32(2), U32(1), {'v', 0, 4, 1, 0, 0, 0}, U32(1), {'v', 0, 4, 2, 0, 0, 0}}),
         1043},
        {"neither the marker nor an XML document", Bytes(40, 'x'), 1192},
        {"ZLIB alone", Bytes{'Z', 'L', 'I', 'B'}, 1192},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.nCode, ReadCode(row.input)) << row.szName;
}

TEST_F(BinForm, WritingChecksItsArguments) {
    ZTPAR::CMemoryWriteStream stream;
    const ZTPAR::SerFormat version2{12, 2, ZTPAR_SF_BINARY};
    const ZTPAR::SerFormat size11{11, 1, ZTPAR_SF_BINARY};
    const ZTPAR::SerFormat good{12, 1, ZTPAR_SF_BINARY};
    EXPECT_EQ(1194, RaisedBy([&] { ZTPAR_SerializeToStream(&stream, &version2, nullptr, nullptr); }).nCode);
    EXPECT_EQ(1194, RaisedBy([&] { ZTPAR_SerializeToStream(&stream, &size11, nullptr, nullptr); }).nCode);
    // Neither a target nor a CRC pointer is given here. With a CRC pointer a null target is
    // accepted, as the CRC test below relies on.
    const Raised noTarget = RaisedBy([&] { ZTPAR_SerializeToStream(nullptr, &good, nullptr, nullptr); });
    EXPECT_EQ(1187, noTarget.nCode);
    EXPECT_NE(std::wstring::npos, noTarget.wstrMessage.find(L"pFs"));
    EXPECT_EQ(1187, RaisedBy([&] { ZTPAR_SerializeToStream(&stream, nullptr, nullptr, nullptr); }).nCode);
    // Each refusal comes before the first byte is written, so the stream stays empty.
    EXPECT_EQ(0u, stream.GetLength());
}

TEST_F(BinForm, TrailingBytesAreIgnoredAndOutsideTheCrc) {
    const Bytes plain = Serialize(One(L"a", Int(5)));
    Bytes trailing = plain;
    Append(trailing, {1, 2, 3, 4, 5});
    uint32_t nCrc = 0;
    ASSERT_TRUE(Deserialize(trailing, &nCrc));
    // The expected CRC covers the plain bytes alone. Including the five extra ones would give
    // another value.
    EXPECT_EQ(crc32(0, plain.data(), static_cast<uInt>(plain.size())), nCrc);
}

TEST_F(BinForm, EveryCrcIsZlibsOfTheUncompressedBytes) {
    CPointer<ZTPAR::Params> pParams = One(L"text", Str(L"some words to compress, some words to compress"));
    pParams->AddValue(L"n", Int(42));
    for (uint32_t dwFlags : {ZTPAR_SF_BINARY, ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS}) {
        // The header records the flags, so the compressed write has a different CRC from the plain
        // one although the entries are equal. The expected bytes need the same flags patched in.
        const Bytes plain = WithFlags(Serialize(pParams), dwFlags);
        const uint32_t nExpected = crc32(0, plain.data(), static_cast<uInt>(plain.size()));
        uint32_t nWriter = 0;
        uint32_t nReader = 0;
        uint32_t nNoTarget = 0;
        const Bytes written = Serialize(pParams, dwFlags, &nWriter);
        ASSERT_TRUE(Deserialize(written, &nReader));
        const ZTPAR::SerFormat format{12, 1, dwFlags};
        // With no target the writer only computes the CRC, which must equal that of a real write.
        ZTPAR_SerializeToStream(nullptr, &format, pParams, &nNoTarget);
        EXPECT_EQ(nExpected, nWriter);
        EXPECT_EQ(nExpected, nReader);
        EXPECT_EQ(nExpected, nNoTarget);
    }
}

TEST_F(BinForm, CompressedOutputIsRawDeflateBehindZlib) {
    CPointer<ZTPAR::Params> pParams = NewParams();
    // Thousands of similar names give deflate enough repetition to get well below half the plain
    // size.
    for (int i = 0; i < 3000; ++i)
        pParams->AddValue((L"name" + std::to_wstring(i)).c_str(), Int(i));
    const Bytes plain = Serialize(pParams);
    for (uint32_t dwExtra : {0u, ZTPAR_SF_BEST_COMPRESSION, ZTPAR_SF_SENSITIVE}) {
        const uint32_t dwFlags = ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS | dwExtra;
        const Bytes compressed = Serialize(pParams, dwFlags);
        EXPECT_LT(compressed.size(), plain.size() / 2);
        // The extra flags may change how the data is packed, but once unpacked only the flags
        // field differs from the plain form.
        EXPECT_EQ(WithFlags(plain, dwFlags), Inflate(compressed));
    }
}

TEST_F(BinForm, ReadsRawDeflateOfEveryLevelWhateverTheFlags) {
    const Bytes plain = Serialize(One(L"a", Str(L"abcabcabcabcabcabcabcabc")));
    for (int nLevel = 0; nLevel <= 9; ++nLevel) {
        // The header inside still has the flags of a plain write, so the reader has to recognise
        // compression by the leading ZLIB letters and not by the flags.
        Bytes compressed = test_support::DeflateZlibPrefixed(plain, nLevel, 8);
        Append(compressed, {'j', 'u', 'n', 'k'});  // after the deflate stream: ignored
        uint32_t nCrc = 0;
        CPointer<ZTPAR::Params> pParams = Deserialize(compressed, &nCrc);
        ASSERT_TRUE(pParams) << nLevel;
        EXPECT_EQ(plain, Serialize(pParams)) << nLevel;
        EXPECT_EQ(crc32(0, plain.data(), static_cast<uInt>(plain.size())), nCrc);
    }
}

TEST_F(BinForm, CorruptDeflateIsTracedThenRefused) {
    TraceCapture capture(5);
    // A block type of 3 does not exist.
    EXPECT_EQ(1192, ReadCode({'Z', 'L', 'I', 'B', 0xFF, 0xFF, 0xFF, 0xFF}));
    // The search is on the unformatted trace text, so %d is literal here and the number is found
    // in vecNumbers.
    const std::vector<CapturedTrace> lines = capture.StartingWith(L"zlib error %d");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(1, lines[0].nLevel);
    // Z_DATA_ERROR is -3, which is 0xFFFFFFFD in 32 bits. The mask drops the upper half, so it
    // does not matter whether the captured number was sign-extended.
    EXPECT_EQ(static_cast<unsigned long long>(static_cast<uint32_t>(Z_DATA_ERROR)),
              lines[0].vecNumbers[0] & 0xFFFFFFFF);
}

TEST_F(BinForm, TruncatedCompressedInputIsCorrupt) {
    const Bytes compressed = Serialize(One(L"a", Str(L"long enough to be cut in the middle")),
                                       ZTPAR_SF_BINARY | ZTPAR_SF_COMPRESS);
    // Half of the bytes keep the ZLIB letters but never reach the end of the deflate stream, which
    // must be an error and not a shorter container.
    EXPECT_EQ(1192, ReadCode(Bytes(compressed.begin(), compressed.begin() + compressed.size() / 2)));
}

TEST_F(BinForm, WriterBufferSizesAllWriteTheSameBytes) {
    CPointer<ZTPAR::Params> pParams = NewParams();
    for (int i = 0; i < 500; ++i)
        pParams->AddValue((L"k" + std::to_wstring(i)).c_str(), Str(L"value of some length"));
    const Bytes reference = Serialize(pParams);
    // The buffer size may only change how the output is split up, never the bytes. Sizes of 0 and
    // -5 are accepted as well and give the same result.
    for (int nSize : {1, 1024, 1025, 100000, 0, -5})
        EXPECT_EQ(reference, Serialize(pParams, ZTPAR_SF_BINARY, nullptr, nSize)) << nSize;
}

TEST_F(BinForm, StringTableSharesEqualTexts) {
    CPointer<ZTPAR::Params> pParams = One(L"a", Str(L"same"));
    pParams->AddValue(L"b", Str(L"same"));
    pParams->AddValue(L"c", Str(L"other"));
    const Bytes bytes = Serialize(pParams);
    // With option 1 equal texts become one shared object on reading; with 0 each entry gets its
    // own.
    for (uint32_t dwOptions : {0u, 1u}) {
        ZTPAR::CMemoryReadStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ZTPAR::SerFormat format{12, 1, 0};
        CPointer<ZTPAR::Params> pRead;
        ZTPAR_DeserializeFromStream(&stream, dwOptions, &format, &pRead, nullptr, 0);
        CPointer<Value> a, b, c;
        pRead->GetValue(L"a", &a);
        pRead->GetValue(L"b", &b);
        pRead->GetValue(L"c", &c);
        // Compares object addresses, and checks both directions: shared with option 1, separate
        // with 0.
        EXPECT_EQ(dwOptions == 1, a.Get() == b.Get());
        EXPECT_NE(a.Get(), c.Get());
        // Sharing exists only in memory. Each entry is written out in full, so the bytes are the
        // same with either option.
        EXPECT_EQ(bytes, Serialize(pRead));
    }
}

}  // namespace
