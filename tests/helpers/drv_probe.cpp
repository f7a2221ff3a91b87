// Stand-in child for the agent driver's own tests: ends with a chosen exit
// code, checks what it was started with, or shows a small dialog with
// buttons and a list view that ends with the id of the button pressed.
//
//   drv_probe exit N              ends with N (any 32-bit value)
//   drv_probe sleep MS            sleeps, then ends with 7
//   drv_probe env NAME VALUE      0 if NAME is VALUE, 1 if it differs, 2 if unset
//   drv_probe cmdline ID          stores its command line as value CMDLINE of request ID
//   drv_probe dialog [DELAY_MS]   waits DELAY_MS, shows the dialog, ends with the button's id
//   drv_probe hidden MS           holds a hidden top-level window for MS, ends with 8
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Ends in a backslash because StoreCommandLine appends the request ID directly to it.
const wchar_t kMessagesKey[] = L"Software\\ZemtrakLab\\Components\\34\\1103\\1.0.0.0\\MESSAGES\\";

// A control's id is also the exit code when it is clicked, so ids given to buttons must stay
// distinct from each other.
enum : int { kList = 1005, kHead = 1006, kHidden = 1007, kDisabled = 6 };

// In-memory dialog template, items aligned as DialogBoxIndirect wants.
class Template {
public:
    // The order of writes is the layout the dialog manager parses: header, menu, class, caption,
    // then point size and font name, which are expected because DS_SETFONT is set. cdit starts at
    // zero and Item counts it up.
    Template(const wchar_t* caption, short cx, short cy) {
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_VISIBLE;
        head.cx = cx;
        head.cy = cy;
        Add(&head, sizeof head);
        Word(0);  // menu
        Word(0);  // class
        Text(caption);
        Word(8);
        Text(L"MS Shell Dlg");
    }
    void Item(WORD id, DWORD style, short x, short y, short cx, short cy, const wchar_t* cls, WORD atom, const wchar_t* text) {
        // Padding goes before an item, not after it, since the texts vary in length. With the
        // caption "Probe dialog" the head takes 76 bytes and needs none; the "Blocking
        // applications:" item adds 70, making 146, so the next item is padded to start at 148.
        Align();
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        Add(&item, sizeof item);
        // A class is given either by name or, when cls is null, as 0xFFFF followed by a predefined
        // atom (0x0080 button, 0x0082 static). With a name, atom is ignored.
        if (cls) {
            Text(cls);
        } else {
            Word(0xFFFF);
            Word(atom);
        }
        Text(text);
        Word(0);
        // The header is looked up afresh each time, as appending may have moved the vector's
        // storage.
        ++reinterpret_cast<DLGTEMPLATE*>(m_bytes.data())->cdit;
    }
    // The pointer is good only until the next Item call and while this object lives.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data()); }

private:
    void Add(const void* data, size_t size) {
        const BYTE* p = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void Word(WORD w) { Add(&w, sizeof w); }
    void Text(const wchar_t* text) { Add(text, (wcslen(text) + 1) * sizeof(wchar_t)); }
    void Align() {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
    }
    std::vector<BYTE> m_bytes;
};

// Needs the list view to exist in report style, with its columns inserted before the rows so that
// the sub-item texts have somewhere to go.
void FillList(HWND list) {
    const wchar_t* headers[] = {L"Name", L"Pid", L"Path"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = 410 / 3;
        col.pszText = const_cast<wchar_t*>(headers[i]);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
    }
    const wchar_t* rows[][3] = {{L"word.exe", L"12", L"C:\\Office\\word.exe"}, {L"excel.exe", L"34", L"C:\\Office\\excel.exe"}};
    for (const auto& row : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<wchar_t*>(row[0]);
        // The list sorts ascending, so a row may not land at the index asked for: excel.exe asks
        // for 1 but is placed at 0, ahead of word.exe. The cells below must therefore use the
        // returned index.
        int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int sub = 1; sub < 3; ++sub) {
            LVITEMW cell{};
            cell.iSubItem = sub;
            cell.pszText = const_cast<wchar_t*>(row[sub]);
            SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&cell));
        }
    }
}

// Escape arrives as a command with id 2 and notification code 0, which equals BN_CLICKED, so it
// ends the dialog just as Cancel does.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            FillList(GetDlgItem(dialog, kList));
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

int ShowDialog(DWORD delayMs) {
    Sleep(delayMs);
    // The list view class must be registered before the dialog is created; an unknown class makes
    // creation fail and the result would be -1.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    Template t(L"Probe dialog", 320, 220);
    t.Item(kHead, WS_VISIBLE, 17, 33, 280, 20, nullptr, 0x0082, L"Blocking applications:");
    t.Item(kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING, 20, 60, 280, 117,
           WC_LISTVIEWW, 0, L"");
    // Without WS_VISIBLE the control exists and can be enumerated but is not shown.
    t.Item(kHidden, 0, 17, 5, 100, 10, nullptr, 0x0082, L"hidden text");
    t.Item(5, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 143, 195, 50, 14, nullptr, 0x0080, L"Ignore");
    t.Item(4, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 196, 195, 50, 14, nullptr, 0x0080, L"Retry");
    t.Item(2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 250, 195, 50, 14, nullptr, 0x0080, L"Cancel");
    t.Item(kDisabled, WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, 20, 195, 50, 14, nullptr, 0x0080, L"Off");
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, DialogProc, 0);
    return static_cast<int>(result);
}

int HoldHiddenWindow(DWORD ms) {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"hidden probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ULONGLONG end = GetTickCount64() + ms;
    MSG msg;
    // Messages are pumped while waiting so that other processes sending to the window get an
    // answer instead of blocking.
    while (GetTickCount64() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    DestroyWindow(hwnd);
    return 8;
}

int StoreCommandLine(const wchar_t* id) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kMessagesKey) + id;
    // Opens but does not create the key, so the request must already exist; otherwise the result
    // is 2, while a failed write gives 1.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 2;
    const wchar_t* line = GetCommandLineW();
    LSTATUS status = RegSetValueExW(key, L"CMDLINE", 0, REG_SZ, reinterpret_cast<const BYTE*>(line),
                                    static_cast<DWORD>((wcslen(line) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : 1;
}

int CheckEnvironment(const wchar_t* name, const wchar_t* expected) {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    // Zero covers an empty value as well as an unset one, and a value longer than 1023 characters
    // does not fit; both end with 2.
    if (length == 0 || length >= 1024) return 2;
    return wcscmp(value, expected) == 0 ? 0 : 1;
}

int Probe(int argc, wchar_t** argv) {
    std::wstring what = argc > 1 ? argv[1] : L"";
    // Base 0 accepts decimal, 0x hex and leading-zero octal, so "010" gives 8. Going through
    // unsigned long lets 0xC0000005 keep its bits across the cast to int and back.
    if (what == L"exit" && argc > 2) return static_cast<int>(wcstoul(argv[2], nullptr, 0));
    if (what == L"sleep" && argc > 2) {
        Sleep(wcstoul(argv[2], nullptr, 0));
        return 7;
    }
    if (what == L"env" && argc > 3) return CheckEnvironment(argv[2], argv[3]);
    if (what == L"cmdline" && argc > 2) return StoreCommandLine(argv[2]);
    if (what == L"dialog") return ShowDialog(argc > 2 ? wcstoul(argv[2], nullptr, 0) : 0);
    if (what == L"hidden" && argc > 2) return HoldHiddenWindow(wcstoul(argv[2], nullptr, 0));
    // Reached for an unknown word and also for a known one with too few arguments.
    return 99;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // ExitProcess keeps all 32 bits of the code.
    ExitProcess(static_cast<UINT>(argv ? Probe(argc, argv) : 98));
}
