// ombrel.exe run as the agent runs it: request written under its key, the
// program started with GUIID, the dialog answered, the full exit code read.
//
// Requests that must end with nothing shown carry every value the three
// dialogs need, so a request read by mistake would show a window.
#include "ombrel_run.h"

#include "tests/driver/driver_error.h"
#include "tests/driver/request.h"

#include <gtest/gtest.h>

using namespace agentdrv;
using namespace agentdrv::test;

namespace {

// Ending with no window at once (well under the time a dialog stays up).
constexpr DWORD kQuickEndMs = 5000;

std::wstring WithId(std::wstring text, const std::wstring& id) {
    for (size_t at = text.find(L"{id}"); at != std::wstring::npos; at = text.find(L"{id}", at + id.size()))
        text.replace(at, 4, id);
    return text;
}

void ExpectNothingShown(const Outcome& outcome, const std::string& what) {
    EXPECT_EQ(Shown::Nothing, outcome.shown) << what;
    EXPECT_EQ(std::optional<DWORD>(0), outcome.exitCode) << what;
    EXPECT_LT(outcome.elapsedMs, kQuickEndMs) << what;
}

void ExpectShown(const Outcome& outcome, Shown shown, const std::string& what) {
    EXPECT_EQ(shown, outcome.shown) << what;
    EXPECT_EQ(std::optional<DWORD>(AnsweredExitCode(shown)), outcome.exitCode) << what;
}

// A restart request: once read, the prompt shows and Restart gives 291.
struct RestartRequest {
    Request request;
    RestartRequest() {
        WriteValuesOfEveryDialog(request);
        request.SetDword(L"ZTRVK_MSG_MODE", 1);
    }
};

}  // namespace

// Command lines on which the option is found; {id} stands for the request id.
TEST(RequestCommandLine, EverySpellingFindsTheRequest) {
    const wchar_t* spellings[] = {
        L"GUIID={id}",
        L"GUIID=\"{id}\"",
        L"GUIID= {id}",
        L"GUIID=\t{id}",
        L"GUIID=  \" \\'{id}'",
        L"GUIID='{id}'",
        L"MYGUIID={id}",
        L"/GUIID={id}",
        L"-xGUIID={id}",
        L"--first GUIID={id} --last",
        L"GUIID={id}\\tail",
        L"GUIID={id}\"tail",
        L"GUIID={id}'tail",
        L"GUIID={id} GUIID=other",
    };
    for (const wchar_t* spelling : spellings) {
        RestartRequest r;
        std::wstring arguments = WithId(spelling, r.request.Id());
        ExpectShown(RunAndAnswer(arguments), Shown::Restart, Narrow(arguments));
    }
}

// Command lines on which the option counts as absent or names no request.
TEST(RequestCommandLine, OtherSpellingsFindNoRequest) {
    const wchar_t* spellings[] = {
        L"",
        L"{id}",
        L"GUIID:{id}",
        L"GUIID {id}",
        L"GUIID :{id}",
        L"GUIID\t={id}",
        L"guiid={id}",
        L"Guiid={id}",
        L"GUIID:{id} GUIID={id}",  // only the first occurrence counts
        L"GUIID={id}x",            // the id runs on to the next blank, quote or backslash
        L"GUIID=x{id}",
        L"GUIID={id}-{id}",
    };
    for (const wchar_t* spelling : spellings) {
        RestartRequest r;
        std::wstring arguments = WithId(spelling, r.request.Id());
        ExpectNothingShown(RunAndAnswer(arguments), Narrow(arguments));
    }
}

TEST(RequestKey, MissingOrWithdrawnKeyEndsQuietly) {
    ExpectNothingShown(RunAndAnswer(L"GUIID=" + NewRequestId()), "never written");
    RestartRequest r;
    r.request.Withdraw();
    ExpectNothingShown(RunAndAnswer(L"GUIID=" + r.request.Id()), "withdrawn before the start");
}

// A backslash ends the id: a restart request in a key below another request
// is not read; the upper key, holding no mode, shows the message dialog.
TEST(RequestKey, BackslashEndsTheId) {
    Request parent;
    Request child(parent.Id() + L"\\child");
    WriteValuesOfEveryDialog(child);
    child.SetDword(L"ZTRVK_MSG_MODE", 1);
    ExpectShown(RunAndAnswer(L"GUIID=" + child.Id()), Shown::Message, "GUIID=parent\\child");
}

// An empty id opens the parent of all requests, which holds no mode: mode 0.
TEST(RequestKey, EmptyIdOpensTheMessagesKeyItself) {
    Request keepsParentAlive;
    for (const wchar_t* arguments : {L"GUIID=", L"GUIID= ", L"GUIID=\"\""})
        ExpectShown(RunAndAnswer(arguments), Shown::Message, Narrow(arguments));
}

namespace {

struct ModeCase {
    const char* what;
    std::optional<RegValue> mode;  // none: no ZTRVK_MSG_MODE value
    Shown shown;
};

RegValue Mode(DWORD type, std::vector<BYTE> bytes) { return RegValue::Bytes(L"ZTRVK_MSG_MODE", type, std::move(bytes)); }

void RunModeCases(const std::vector<ModeCase>& cases) {
    for (const ModeCase& c : cases) {
        Request request;
        WriteValuesOfEveryDialog(request);
        if (c.mode) request.Set(*c.mode);
        Outcome outcome = RunAndAnswer(L"GUIID=" + request.Id());
        if (c.shown == Shown::Nothing)
            ExpectNothingShown(outcome, c.what);
        else
            ExpectShown(outcome, c.shown, c.what);
    }
}

}  // namespace

// The mode is read into a 4-byte buffer preset to 0, whatever its type.
TEST(RequestMode, ModesThatShowADialog) {
    RunModeCases({
        {"REG_DWORD 0", RegValue::Dword(L"ZTRVK_MSG_MODE", 0), Shown::Message},
        {"REG_DWORD 1", RegValue::Dword(L"ZTRVK_MSG_MODE", 1), Shown::Restart},
        {"REG_DWORD 2", RegValue::Dword(L"ZTRVK_MSG_MODE", 2), Shown::Blocking},
        {"absent", std::nullopt, Shown::Message},
        {"REG_SZ \"12\" (6 bytes)", RegValue::String(L"ZTRVK_MSG_MODE", L"12"), Shown::Message},
        {"REG_SZ of 2 bytes 01 00", Mode(REG_SZ, {0x01, 0x00}), Shown::Restart},
        {"REG_BINARY 01", Mode(REG_BINARY, {0x01}), Shown::Restart},
        {"REG_BINARY 02 00 00", Mode(REG_BINARY, {0x02, 0x00, 0x00}), Shown::Blocking},
        {"REG_BINARY of 5 bytes", Mode(REG_BINARY, {0x01, 0, 0, 0, 0}), Shown::Message},
        {"REG_QWORD 1 (8 bytes)", RegValue::Qword(L"ZTRVK_MSG_MODE", 1), Shown::Message},
        {"REG_DWORD of 0 bytes", Mode(REG_DWORD, {}), Shown::Message},
        {"REG_MULTI_SZ of 6 bytes", RegValue::MultiString(L"ZTRVK_MSG_MODE", {L"\x01"}), Shown::Message},
    });
}

TEST(RequestMode, OtherModesEndWithNothingShown) {
    RunModeCases({
        {"REG_SZ \"1\" (4 bytes: mode 49)", RegValue::String(L"ZTRVK_MSG_MODE", L"1"), Shown::Nothing},
        {"REG_SZ \"1\" without NUL (2 bytes: 49)", RegValue::StringNoNul(L"ZTRVK_MSG_MODE", L"1"), Shown::Nothing},
        {"REG_DWORD 3", RegValue::Dword(L"ZTRVK_MSG_MODE", 3), Shown::Nothing},
        {"REG_DWORD 256", RegValue::Dword(L"ZTRVK_MSG_MODE", 256), Shown::Nothing},
        {"REG_DWORD 0x10001", RegValue::Dword(L"ZTRVK_MSG_MODE", 0x10001), Shown::Nothing},
        {"REG_DWORD -1", RegValue::Dword(L"ZTRVK_MSG_MODE", 0xFFFFFFFF), Shown::Nothing},
        {"REG_BINARY 00 01 (256)", Mode(REG_BINARY, {0x00, 0x01}), Shown::Nothing},
    });
}

// A restart number that exists but is not a REG_DWORD ends the run before the
// prompt; a wrong-typed text only falls back to the template.
TEST(RequestMode, UnreadableRestartNumberEndsQuietly) {
    for (const wchar_t* name : {L"ZTRVK_SHUTDOWN_IMMEDIATELY", L"ZTRVK_SHUTDOWN_FORCE", L"ZTRVK_SHUTDOWN_FORCE_TIME",
                                L"ZTRVK_SHUTDOWN_ASK", L"ZTRVK_SHUTDOWN_ASK_PERIOD", L"ZTRVK_SHUTDOWN_START"}) {
        RestartRequest r;
        r.request.SetString(name, L"1");
        ExpectNothingShown(RunAndAnswer(L"GUIID=" + r.request.Id()), Narrow(name) + " as REG_SZ");
        RestartRequest q;
        q.request.Set(RegValue::Qword(name, 1));
        ExpectNothingShown(RunAndAnswer(L"GUIID=" + q.request.Id()), Narrow(name) + " as REG_QWORD");
    }
}

TEST(RequestMode, MalformedRestartTextsStillShowThePrompt) {
    RestartRequest r;
    r.request.SetRaw(L"ZTRVK_SHUTDOWN_ASK_CAPTION", REG_SZ, "a\0b", 3);
    r.request.Set(RegValue::Dword(L"ZTRVK_SHUTDOWN_BTN_RESTART", 7));
    r.request.Set(RegValue::StringNoNul(L"ZTRVK_SHUTDOWN_BTN_DELAY", L"Later"));
    ExpectShown(RunAndAnswer(L"GUIID=" + r.request.Id()), Shown::Restart, "malformed texts");
}
