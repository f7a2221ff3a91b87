// The yardstick for the dialog start-up benchmark: the least a program can do
// to show a dialog like ombrel's. No framework, no resources: one modal dialog
// from a template built in memory, with the same classes, ids, styles and
// places as ombrel's templates, and the same answer codes.
//   bench_bare_dialog restart   rich edit, two texts, Restart (6) -> 291, Postpone (2)
//   bench_bare_dialog message   rich edit, OK (1004) -> 0, hidden OK and Cancel
//   bench_bare_dialog plain     the restart layout with a static instead of the
//                               rich edit, so riched20.dll is never loaded
//   ... v6                      any of these under ombrel.exe's own manifest
//                               (common controls 6, loaded before the dialog as
//                               an import would be), taken from the ombrel.exe
//                               beside this program, to tell the manifest's
//                               share apart from the rest of ombrel's start-up
//   ... v6 dlls                 the manifest and also every other library that
//                               ombrel.exe imports, loaded first
// The benchmark runs a copy of this program marked for the GUI subsystem.
#include <windows.h>
#include <richedit.h>

#include <cwchar>
#include <vector>

namespace {

// DLGTEMPLATEEX and DLGITEMTEMPLATEEX written field by field; items start
// on DWORD boundaries.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, DWORD exStyle, short cx, short cy, const wchar_t* caption, WORD items) {
        Word(1);
        Word(0xFFFF);
        Dword(0);  // help id
        Dword(exStyle);
        Dword(style);
        Word(items);
        Word(0);
        Word(0);
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // standard class
        Text(caption);
        Word(8);    // point size
        Word(400);  // weight
        Word(0);    // italic, charset
        Text(L"MS Shell Dlg");
    }

    void Item(const wchar_t* className, const wchar_t* text, int id, DWORD style, short x, short y, short cx, short cy) {
        while (m_words.size() % 2) Word(0);
        Dword(0);  // help id
        Dword(0);  // extended style
        Dword(style | WS_CHILD);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Dword(static_cast<DWORD>(id));
        Text(className);
        Text(text);
        Word(0);  // no creation data
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD w) { m_words.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* s) {
        for (; *s; ++s) Word(static_cast<WORD>(*s));
        Word(0);
    }
    std::vector<WORD> m_words;
};

const wchar_t kQuestion[] =
    L"Installed updates need the computer to restart. Save your work and press Restart, or Postpone to be asked again.";
const wchar_t kMessage[] = L"A message from the administrator. Details: https://example.org/notice";

enum class Kind { Restart, Message, Plain };

struct Dialog {
    Kind kind;
    int textId;
    int answerId;
    INT_PTR answerCode;
};

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* d = reinterpret_cast<const Dialog*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetDlgItemTextW(dialog, d->textId, d->kind == Kind::Message ? kMessage : kQuestion);
            return TRUE;
        }
        case WM_COMMAND: {
            auto* d = reinterpret_cast<const Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (d && LOWORD(wParam) == d->answerId && HIWORD(wParam) == BN_CLICKED) EndDialog(dialog, d->answerCode);
            return TRUE;
        }
        case WM_CLOSE:
            return TRUE;  // only the answer button ends it
    }
    return FALSE;
}

INT_PTR Run(Kind kind) {
    const DWORD common = DS_SETFONT | DS_MODALFRAME | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    if (kind == Kind::Message) {
        TemplateBuilder t(common, WS_EX_APPWINDOW, 320, 200, L"bare", 4);
        t.Item(L"RichEdit20W", L"", 1001,
               ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_VISIBLE, 4, 4, 312, 168);
        t.Item(L"Button", L"OK", 1004, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 135, 180, 50, 14);
        t.Item(L"Button", L"OK", IDOK, BS_PUSHBUTTON | WS_DISABLED, 60, 180, 50, 14);
        t.Item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_DISABLED, 8, 180, 50, 14);
        static const Dialog d{kind, 1001, 1004, 0};
        return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, DialogProc,
                                       reinterpret_cast<LPARAM>(&d));
    }
    TemplateBuilder t(common | DS_CENTER | WS_MINIMIZEBOX, 0, 322, 140, L"bare", 6);
    if (kind == Kind::Restart)
        t.Item(L"RichEdit20W", L"", 1000, ES_MULTILINE | ES_READONLY | ES_CENTER | WS_BORDER | WS_VSCROLL | WS_VISIBLE, 5,
               5, 310, 95);
    else
        t.Item(L"Static", L"", 1000, SS_CENTER | WS_BORDER | WS_VISIBLE, 5, 5, 310, 95);
    t.Item(L"Static", L"OS restart is required", 1001, SS_CENTER | WS_VISIBLE, 5, 105, 310, 8);
    t.Item(L"Button", L"Restart", 6, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 110, 120, 100, 14);
    t.Item(L"Button", L"Postpone", 2, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 215, 120, 100, 14);
    t.Item(L"Static", L"Seconds left:", 1002, SS_RIGHT, 5, 105, 289, 8);
    t.Item(L"Static", L"60", 1003, SS_LEFT, 300, 105, 16, 10);
    static const Dialog d{kind, 1000, 6, 291};
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, DialogProc, reinterpret_cast<LPARAM>(&d));
}

// Activates the manifest of ombrel.exe in this folder for the rest of the run.
bool ActivateOmbrelManifest() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash || static_cast<size_t>(slash + 1 - path) + 11 > MAX_PATH) return false;
    wcscpy(slash + 1, L"ombrel.exe");
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE handle = CreateActCtxW(&context);
    ULONG_PTR cookie = 0;
    if (handle == INVALID_HANDLE_VALUE || !ActivateActCtx(handle, &cookie)) return false;
    // Loaded at once, as ombrel's import of it is: its start-up is part of the program's.
    return LoadLibraryW(L"comctl32.dll") != nullptr;
}

}  // namespace

int main() {
    const wchar_t* commandLine = GetCommandLineW();
    Kind kind = Kind::Restart;
    if (wcsstr(commandLine, L" message"))
        kind = Kind::Message;
    else if (wcsstr(commandLine, L" plain"))
        kind = Kind::Plain;
    if (wcsstr(commandLine, L" v6") && !ActivateOmbrelManifest()) return 5;
    if (wcsstr(commandLine, L" dlls"))
        for (const wchar_t* dll : {L"advapi32.dll", L"gdi32.dll", L"version.dll"})
            if (!LoadLibraryW(dll)) return 6;
    // A rich edit class exists only once its library is loaded.
    if (kind != Kind::Plain && !LoadLibraryW(L"riched20.dll")) return 3;
    INT_PTR result = Run(kind);
    return result == -1 ? 4 : static_cast<int>(result);
}
