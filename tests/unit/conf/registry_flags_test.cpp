// The registry storage of the configuration flags against real values, each
// test in a product key of its own (the flags of the machine stay untouched).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "std/base/ztunique.h"
#include "std/conf/ztconfigflags.h"
#include "std/memory/ztmemchunk.h"
#include "tests/support/error_check.h"
#include "tests/support/framework_up.h"
#include "tests/support/trace_capture.h"

namespace {

using ZTSTD::CPointer;
using ZTSTD::ConfigFlags;
using ZTSTD::MemoryChunk;

// Ties m_pFlags and m_wstrKey to one registry key, so a test can write bytes with SetRaw and load
// them through the flags, or save through the flags and look at the stored bytes with GetRaw.
class RegistryFlags : public FrameworkUp {
protected:
    void SetUp() override {
        FrameworkUp::SetUp();
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart: the second test in process 1234 works under "ztflagstest1234-2".
        static int s_nTest = 0;
        m_wstrProduct = L"ztflagstest" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nTest);
        ZTSTD_CreateConfigFlagsStorage(&m_pFlags, false, m_wstrProduct.c_str(), L".independent", L"S", 0);
        // Product, version and last part must match the creation call above, or the raw helpers
        // would look at a different key than the storage does.
        m_wstrKey = ZTSTD::ConfigFlagsRegistryKey(m_wstrProduct.c_str(), L".independent", L"S");
    }
    void TearDown() override {
        // The storage is let go first, before its key is deleted and while the framework is still
        // up.
        m_pFlags.Release();
        // With an empty version and no last part the path stops at the product, so whatever the
        // test created below it goes too. The result is not checked, because a test that wrote
        // nothing leaves no key to delete.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                       ZTSTD::ConfigFlagsRegistryKey(m_wstrProduct.c_str(), L"", nullptr).c_str());
        FrameworkUp::TearDown();
    }

    // Goes around the storage, so a test can store types and sizes that SaveFlag would not write.
    // The size is taken as given: for a string the caller has to count the terminator in cbData.
    // The ASSERTs leave only this helper, not the calling test.
    void SetRaw(const wchar_t* szwName, DWORD dwType, const void* pData, DWORD cbData) {
        ZTSTD::UniqueKey key;
        // Creates the key or opens the existing one, so several values can be set one after the
        // other.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, key.Out(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(key.Get(), szwName, 0, dwType, static_cast<const BYTE*>(pData), cbData));
    }

    // Type and bytes of a value as the registry holds it; type 0 when absent.
    std::pair<DWORD, std::vector<BYTE>> GetRaw(const wchar_t* szwName) const {
        std::pair<DWORD, std::vector<BYTE>> result{0, std::vector<BYTE>(4096)};
        // A value of more than 4096 bytes fails with ERROR_MORE_DATA and would therefore look
        // absent here.
        DWORD cbData = 4096;
        // RRF_NOEXPAND keeps a REG_EXPAND_SZ value as stored; without it the variables in it would
        // come back replaced.
        if (RegGetValueW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), szwName, RRF_RT_ANY | RRF_NOEXPAND, &result.first,
                         result.second.data(), &cbData) != ERROR_SUCCESS)
            return {0, {}};
        // Cuts the buffer to the bytes read. An empty value thus has no bytes, just like an absent
        // one, and only its nonzero type tells them apart.
        result.second.resize(cbData);
        return result;
    }

    static CPointer<MemoryChunk> Chunk(const std::string& strBytes) {
        return ZTSTD_MemoryChunkFromData(strBytes.data(), strBytes.size());
    }
    // A null chunk gets a text of its own, so that it cannot be mistaken for an empty one in a
    // comparison.
    static std::string Bytes(MemoryChunk* pChunk) {
        return pChunk ? std::string(static_cast<const char*>(pChunk->GetDataPtr()), pChunk->GetDataSize())
                      : std::string("<null>");
    }

    std::wstring m_wstrProduct;
    std::wstring m_wstrKey;
    CPointer<ConfigFlags> m_pFlags;
};

TEST_F(RegistryFlags, IntegerLoadsTakeTheBytesAsTheyLieWhateverTheType) {
    // sizeof counts the terminator, so four bytes are stored, exactly the size of the long read
    // below; in little-endian order they make 0x31, which is 49.
    const wchar_t szwOne[] = L"1";
    SetRaw(L"sz", REG_SZ, szwOne, sizeof(szwOne));
    const unsigned long long nQword = 0x1122334455667788ULL;
    SetRaw(L"qword", REG_QWORD, &nQword, sizeof(nQword));
    const DWORD dwSeven = 7;
    SetRaw(L"dword", REG_DWORD, &dwSeven, sizeof(dwSeven));
    SetRaw(L"short", REG_BINARY, "\x05", 1);

    EXPECT_EQ(49L, m_pFlags->LoadFlag(L"sz", 5L));            // "1" is the bytes 31 00 00 00
    // Cutting the value to its low half would give 0x55667788; the load gives up and returns the
    // default instead.
    EXPECT_EQ(5L, m_pFlags->LoadFlag(L"qword", 5L));          // 8 bytes do not fit in 4
    EXPECT_EQ(static_cast<__int64>(nQword), m_pFlags->LoadFlag(L"qword", static_cast<__int64>(5)));
    EXPECT_EQ(7, m_pFlags->LoadFlag(L"dword", static_cast<__int64>(5)));  // zero-extended
    EXPECT_EQ(5L, m_pFlags->LoadFlag(L"short", 9L));          // 05 00 00 00
    EXPECT_EQ(9L, m_pFlags->LoadFlag(L"absent", 9L));
}

TEST_F(RegistryFlags, StringAndBinaryLoadsCheckTheType) {
    const wchar_t szwText[] = L"%WINDIR%\\x";
    SetRaw(L"expand", REG_EXPAND_SZ, szwText, sizeof(szwText));
    const DWORD dwSeven = 7;
    SetRaw(L"dword", REG_DWORD, &dwSeven, sizeof(dwSeven));
    // The explicit size of 4 carries the zero byte in the middle, which the load below must keep.
    SetRaw(L"bin", REG_BINARY, "ab\0c", 4);
    SetRaw(L"emptybin", REG_BINARY, nullptr, 0);

    EXPECT_EQ(L"%WINDIR%\\x", m_pFlags->LoadFlag(L"expand", L"def"));  // not expanded
    EXPECT_EQ(L"def", m_pFlags->LoadFlag(L"dword", L"def"));           // 1610
    EXPECT_EQ(L"def", m_pFlags->LoadFlag(L"absent", L"def"));

    const CPointer<MemoryChunk> pDefault = Chunk("dflt");
    const CPointer<MemoryChunk> pFromDword = m_pFlags->LoadFlag(L"dword", pDefault.Get());
    EXPECT_EQ("dflt", Bytes(pFromDword));
    EXPECT_NE(pDefault.Get(), pFromDword.Get());  // a copy, never the default itself
    EXPECT_EQ(std::string("ab\0c", 4), Bytes(m_pFlags->LoadFlag(L"bin", pDefault.Get())));
    // A present but empty binary value loads as null and not as the default, although IsExistFlag
    // reports it as absent. Only a value that is really missing or of the wrong type brings the
    // default.
    EXPECT_EQ("<null>", Bytes(m_pFlags->LoadFlag(L"emptybin", pDefault.Get())));
    EXPECT_EQ("dflt", Bytes(m_pFlags->LoadFlag(L"absent", pDefault.Get())));
    EXPECT_EQ("<null>", Bytes(m_pFlags->LoadFlag(L"absent", static_cast<MemoryChunk*>(nullptr))));

    EXPECT_TRUE(m_pFlags->IsExistFlag(L"bin"));
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"emptybin"));  // size 0 counts as absent
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"absent"));
}

TEST_F(RegistryFlags, SavesWriteTheirTypesAndSizes) {
    // The argument's type picks the overload and with it the registry type, so the L suffix and
    // the casts matter: long becomes REG_DWORD, __int64 becomes REG_QWORD.
    m_pFlags->SaveFlag(L"long", -2L);
    m_pFlags->SaveFlag(L"int64", static_cast<__int64>(-2));
    m_pFlags->SaveFlag(L"text", L"ab");
    m_pFlags->SaveFlag(L"bin", Chunk("xyz").Get());
    m_pFlags->SaveFlag(L"nullbin", static_cast<MemoryChunk*>(nullptr));
    m_pFlags->SaveFlag(L"double", 1234567.0);
    m_pFlags->SaveFlag(L"half", 0.5);

    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), GetRaw(L"long").first);
    EXPECT_EQ(4u, GetRaw(L"long").second.size());
    EXPECT_EQ(static_cast<DWORD>(REG_QWORD), GetRaw(L"int64").first);
    EXPECT_EQ(8u, GetRaw(L"int64").second.size());
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), GetRaw(L"text").first);
    EXPECT_EQ(6u, GetRaw(L"text").second.size());  // with the terminator
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), GetRaw(L"bin").first);
    EXPECT_EQ(3u, GetRaw(L"bin").second.size());
    // The type proves that a null chunk is written as an empty value; had the save been skipped,
    // GetRaw would give type 0.
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), GetRaw(L"nullbin").first);
    EXPECT_EQ(0u, GetRaw(L"nullbin").second.size());
    // Doubles are stored as text with six significant digits. 1234567 becomes 1.23457e+06, which
    // stands for 1234570, while 0.5 survives the round trip exactly.
    EXPECT_EQ(L"1.23457e+06", m_pFlags->LoadFlag(L"double", L""));
    EXPECT_EQ(L"0.5", m_pFlags->LoadFlag(L"half", L""));

    EXPECT_EQ(-2L, m_pFlags->LoadFlag(L"long", 0L));
    EXPECT_EQ(-2, m_pFlags->LoadFlag(L"int64", static_cast<__int64>(0)));
    EXPECT_EQ(L"ab", m_pFlags->LoadFlag(L"text", L""));
    EXPECT_EQ(0.5, m_pFlags->LoadFlag(L"half", 3.0));

    EXPECT_TRUE(m_pFlags->RemoveFlag(L"long"));
    // The second removal finds nothing, and the result says so.
    EXPECT_FALSE(m_pFlags->RemoveFlag(L"long"));
    EXPECT_FALSE(m_pFlags->IsExistFlag(L"long"));
}

TEST_F(RegistryFlags, DoublesGoThroughTheirTextAndRefuseWhatIsNotANumber) {
    // Has more digits than the text form keeps, which tells two fallbacks apart: an absent flag
    // gives the default after its trip through text, 3.14159, and a refused text gives it
    // unrounded.
    const double dDefault = 3.14159265;
    EXPECT_DOUBLE_EQ(3.14159, m_pFlags->LoadFlag(L"absent", dDefault));  // the default's own text
    // Text must be a finite number from start to end: a trailing character, an infinity and an
    // empty string are each refused.
    const struct {
        const wchar_t* szwText;
        bool bRefused;
        double dValue;
    } rows[] = {
        {L"1.5x", true, 0}, {L"inf", true, 0}, {L"-inf", true, 0}, {L"", true, 0},
        {L"2.5", false, 2.5}, {L"1e3", false, 1000}, {L"-0.25", false, -0.25},
    };
    for (const auto& row : rows) {
        // The terminator is counted, so even the empty text is stored as two bytes and takes the
        // refusal path rather than the absent one.
        SetRaw(L"d", REG_SZ, row.szwText, static_cast<DWORD>((wcslen(row.szwText) + 1) * sizeof(wchar_t)));
        // A new capture for each row; one capture around the loop would hold two messages at the
        // second refused row and break the count of 1.
        TraceCapture capture(7);
        const double dLoaded = m_pFlags->LoadFlag(L"d", dDefault);
        const auto vecInvalid = capture.StartingWith(L"%hs: Invalid floating-point value '%ls' for the flag '%ls'");
        if (row.bRefused) {
            // Compared exactly, since a default that had gone through its text would be 3.14159.
            EXPECT_EQ(dDefault, dLoaded) << row.szwText;
            ASSERT_EQ(1u, vecInvalid.size()) << row.szwText;
            EXPECT_EQ(1, vecInvalid[0].nLevel);
            EXPECT_EQ(L"ZTFLAGS", vecInvalid[0].wstrModule);
            // Index 0 belongs to the function name of the format, so the value and the flag name
            // follow at 1 and 2.
            EXPECT_EQ(row.szwText, vecInvalid[0].vecTexts[1]);
            EXPECT_EQ(L"d", vecInvalid[0].vecTexts[2]);
        } else {
            EXPECT_DOUBLE_EQ(row.dValue, dLoaded) << row.szwText;
            EXPECT_TRUE(vecInvalid.empty()) << row.szwText;
        }
    }
}

TEST_F(RegistryFlags, BadNamesAreRefusedWithoutRaising) {
    // The literal with the control character is split because a hex escape takes in all hex digits
    // that follow: "\x01b" would be the single character 0x1B.
    const wchar_t* aszwNames[] = {nullptr, L"", L"a/b", L"a\\b", L"a\x01" L"b", L"a:b", L"a*b", L"a|b"};
    for (const wchar_t* szwName : aszwNames) {
        TraceCapture capture(7);
        EXPECT_EQ(5L, m_pFlags->LoadFlag(szwName, 5L));
        EXPECT_EQ(5, m_pFlags->LoadFlag(szwName, static_cast<__int64>(5)));
        EXPECT_EQ(L"d", m_pFlags->LoadFlag(szwName, L"d"));
        EXPECT_EQ(1.5, m_pFlags->LoadFlag(szwName, 1.5));
        // SaveFlag returns nothing, so only the traces and the missing key at the end can show
        // that it refused.
        m_pFlags->SaveFlag(szwName, 1L);
        m_pFlags->SaveFlag(szwName, L"x");
        EXPECT_FALSE(m_pFlags->RemoveFlag(szwName));
        EXPECT_FALSE(m_pFlags->IsExistFlag(szwName));
        // Every refusal is the bad-parameter error, caught and traced.
        bool bTraced = false;
        // One mention of the parameter among all calls made with this name is enough; the loop
        // does not count refusals.
        for (const CapturedTrace& t : capture.m_vecCalls)
            for (const std::wstring& wstrText : t.vecTexts)
                bTraced = bTraced || wstrText.find(L"szwName") != std::wstring::npos;
        EXPECT_TRUE(bTraced);
    }
    // Nothing was written: the key does not even exist.
    ZTSTD::UniqueKey key;
    // This also needs the creation in SetUp and the loads to leave the registry alone, as any of
    // them making the key would let the open succeed.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_wstrKey.c_str(), 0, KEY_READ, key.Out()));
}

TEST_F(RegistryFlags, TracesNameTheOperationTheFlagAndTheValue) {
    TraceCapture capture(7);
    m_pFlags->SaveFlag(L"n", 0x2AL);
    m_pFlags->LoadFlag(L"n", 0L);
    m_pFlags->IsExistFlag(L"n");
    // Traces are found by their format string, not by the finished text; the arguments are kept
    // separately.
    const auto vecValues = capture.StartingWith(L"%ls(%ls) -- 0x%X");
    ASSERT_EQ(2u, vecValues.size());
    EXPECT_EQ(L"SaveFlag", vecValues[0].vecTexts[0]);
    EXPECT_EQ(L"LoadFlag", vecValues[1].vecTexts[0]);
    // The format has a single number, yet it is read at index 2, its place among all arguments.
    EXPECT_EQ(0x2Au, vecValues[1].vecNumbers[2]);
    EXPECT_EQ(4, vecValues[1].nLevel);
    const auto vecExist = capture.StartingWith(L"%hs(%ls)");
    ASSERT_EQ(1u, vecExist.size());
    // This is MSVC's spelling of an unnamed namespace, so renaming or moving the class changes the
    // expected text.
    EXPECT_EQ(L"`anonymous-namespace'::RegistryConfigFlagsImpl::IsExistFlag", vecExist[0].vecTexts[0]);
    EXPECT_EQ(5, vecExist[0].nLevel);
}

TEST_F(RegistryFlags, RemoveStorageTakesEverythingBelowItsKey) {
    // One storage above the fixture's "S" and one two levels below it, so that the removal has to
    // reach its own values and both depths.
    CPointer<ConfigFlags> pRoot, pDeep;
    ZTSTD_CreateConfigFlagsStorage(&pRoot, false, m_wstrProduct.c_str(), L".independent", nullptr, 0);
    ZTSTD_CreateConfigFlagsStorage(&pDeep, false, m_wstrProduct.c_str(), L".independent", L"S\\deep\\er", 0);
    m_pFlags->SaveFlag(L"a", 1L);
    pDeep->SaveFlag(L"b", 2L);
    pRoot->SaveFlag(L"c", 3L);
    EXPECT_TRUE(pRoot->RemoveStorage());
    // The storages stay usable after their keys are gone and simply fall back to the defaults.
    EXPECT_EQ(0L, m_pFlags->LoadFlag(L"a", 0L));
    EXPECT_EQ(0L, pDeep->LoadFlag(L"b", 0L));
    EXPECT_FALSE(pRoot->RemoveStorage());  // nothing left to remove
}

TEST(ConfigFlagsFactory, ArgumentsAreCheckedAndAnEarlierReferenceIsReleased) {
    CPointer<ConfigFlags> pFlags;
    ZTSTD_CreateExternalConfigFlags(&pFlags);
    ConfigFlags* pHeld = pFlags.Get();
    // The extra reference keeps the first object alive after pFlags drops it, so its count can
    // still be examined at the end.
    pHeld->AddRef();
    // The first two functions refuse an output pointer that is already filled. The storage rows
    // pass the same filled pointer, yet the error names the product or the version, because that
    // function accepts it.
    const struct {
        std::function<void()> call;
        const wchar_t* szwName;
    } rows[] = {
        {[&] { ZTSTD_CreateConfigFlags(L".core", L".independent", L"x", nullptr, 0); }, L"ppConfigFlags"},
        {[&] { ZTSTD_CreateConfigFlags(L".core", L".independent", L"x", &pFlags, 0); }, L"ppConfigFlags"},
        {[&] { ZTSTD_CreateExternalConfigFlags(&pFlags); }, L"ppConfigFlags"},
        {[&] { ZTSTD_CreateConfigFlagsStorage(&pFlags, false, L"", L".independent", L"x", 0); }, L"szwProduct"},
        {[&] { ZTSTD_CreateConfigFlagsStorage(&pFlags, false, nullptr, L".independent", L"x", 0); }, L"szwProduct"},
        {[&] { ZTSTD_CreateConfigFlagsStorage(&pFlags, false, L".core", L"", L"x", 0); }, L"szwVersion"},
    };
    for (const auto& row : rows) {
        const testsupport::RaisedError error = testsupport::CatchError(row.call);
        EXPECT_EQ(1187, error.nCode) << row.szwName;
        EXPECT_NE(std::wstring::npos, error.wstrMessage.find(row.szwName)) << error.wstrMessage;
    }
    // None of the refused calls may touch the pointer handed in.
    EXPECT_EQ(pHeld, pFlags.Get());
    ZTSTD_CreateConfigFlagsStorage(&pFlags, false, L".core", L".independent", L"x", 0);
    EXPECT_NE(pHeld, pFlags.Get());
    EXPECT_EQ(0, pHeld->Release());  // the storage let its reference go
}

}  // namespace
