/*
 * Reads counts, widths and texts from a list view that belongs to another process. Numbers come
 * back as plain message results; each text needs a block in that process. RemoteTextRequest fills
 * a local structure with the block's addresses, Place copies it over, Send lets the control fill
 * the buffer, and Text copies the characters back. The process handle opened by the constructor
 * serves every block, and each block lives for one text only.
 */
#include "tests/driver/remote_list_view.h"

#include "tests/driver/driver_error.h"

#include <commctrl.h>

namespace agentdrv {

namespace {

// In characters, with the closing NUL included, so the longest text that can be read has 4095.
constexpr int kTextChars = 4096;
constexpr UINT kSendTimeoutMs = 5000;

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // The return value tells only whether the message was answered; the answer itself is in
    // result, so a count of 0 is no error. A time-out can leave the last error at 0, hence the
    // substitute.
    if (!SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        ThrowWin32("SendMessageTimeoutW (list view)", GetLastError() ? GetLastError() : ERROR_TIMEOUT);
    return static_cast<LRESULT>(result);
}

}  // namespace

// One block of the child's memory, freed with the child's handle.
class RemoteListView::RemoteBlock {
public:
    // Borrows the process handle, which must outlive the block and allow memory operations,
    // reading and writing.
    RemoteBlock(HANDLE process, size_t size) : m_process(process), m_size(size) {
        m_address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!m_address) ThrowLastError("VirtualAllocEx");
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    ~RemoteBlock() {
        // Saved and restored so that freeing the block does not overwrite an error the calling
        // code still wants to read.
        DWORD lastError = GetLastError();
        // MEM_RELEASE requires a size of 0 and frees the whole allocation.
        VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        SetLastError(lastError);
    }

    // An address in the child; here it may be passed on but never dereferenced.
    BYTE* At(size_t offset) const { return static_cast<BYTE*>(m_address) + offset; }
    void Write(size_t offset, const void* data, size_t size) const {
        Check(offset, size);
        SIZE_T written = 0;
        if (!WriteProcessMemory(m_process, At(offset), data, size, &written) || written != size)
            ThrowLastError("WriteProcessMemory");
    }
    void Read(size_t offset, void* data, size_t size) const {
        Check(offset, size);
        SIZE_T read = 0;
        if (!ReadProcessMemory(m_process, At(offset), data, size, &read) || read != size)
            ThrowLastError("ReadProcessMemory");
    }

private:
    void Check(size_t offset, size_t size) const {
        // Written as a subtraction because offset + size could wrap round. In a block of 100,
        // offset 90 with size 20 fails, since 20 is more than the 10 left.
        if (offset > m_size || size > m_size - offset) ThrowUsage("remote block overrun");
    }
    HANDLE m_process;
    void* m_address;
    size_t m_size;
};

RemoteListView::RemoteListView(HWND listView) : m_listView(listView) {
    DWORD pid = 0;
    GetWindowThreadProcessId(listView, &pid);
    if (!pid) ThrowLastError("GetWindowThreadProcessId");
    m_process.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                                FALSE, pid));
    if (!m_process) ThrowLastError("OpenProcess");
}

int RemoteListView::ItemCount() const { return static_cast<int>(Send(m_listView, LVM_GETITEMCOUNT, 0, 0)); }

int RemoteListView::ColumnCount() const {
    HWND header = reinterpret_cast<HWND>(Send(m_listView, LVM_GETHEADER, 0, 0));
    // A list without a header control counts as having no columns; Rows then still reads one text
    // per item.
    if (!header) return 0;
    return static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0));
}

int RemoteListView::ColumnWidth(int column) const {
    return static_cast<int>(Send(m_listView, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// A list-view structure and its text buffer in one block of the child's
// memory, [T][text]: the structure points at the buffer behind it.
template <class T>
struct RemoteListView::RemoteTextRequest {
    RemoteBlock block;
    T request{};

    explicit RemoteTextRequest(HANDLE process) : block(process, sizeof(T) + kTextChars * sizeof(wchar_t)) {
        // The child reads this structure with its own layout, so both processes must have the same
        // pointer size.
        request.pszText = reinterpret_cast<LPWSTR>(block.At(sizeof(T)));
        request.cchTextMax = kTextChars;
    }
    // The structure copied over; what the message takes as its LPARAM.
    LPARAM Place() {
        // Copies the structure as it is now: fields set afterwards do not reach the child.
        block.Write(0, &request, sizeof request);
        return reinterpret_cast<LPARAM>(block.At(0));
    }
    std::wstring Text(size_t length) const {
        std::wstring text(length, L'\0');
        block.Read(sizeof(T), text.data(), length * sizeof(wchar_t));
        return text;
    }
};

std::wstring RemoteListView::ColumnText(int column) const {
    RemoteTextRequest<LVCOLUMNW> col(m_process.Get());
    col.request.mask = LVCF_TEXT;
    const LPARAM lParam = col.Place();
    wchar_t zero = 0;
    col.block.Write(sizeof(LVCOLUMNW), &zero, sizeof zero);
    if (!Send(m_listView, LVM_GETCOLUMNW, static_cast<WPARAM>(column), lParam))
        ThrowUsage("LVM_GETCOLUMNW failed for column " + std::to_string(column));
    // The message reports success but no length, so the whole buffer is fetched and cut at the
    // first NUL.
    std::wstring text = col.Text(kTextChars);
    text.resize(wcsnlen(text.c_str(), kTextChars));
    return text;
}

std::wstring RemoteListView::ItemText(int item, int subItem) const {
    RemoteTextRequest<LVITEMW> lvi(m_process.Get());
    // The item number travels in wParam, so the structure needs only the column besides its
    // buffer.
    lvi.request.iSubItem = subItem;
    LRESULT length = Send(m_listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), lvi.Place());
    // An empty cell and an item that does not exist both end here with an empty text.
    if (length <= 0) return {};
    if (length >= kTextChars) length = kTextChars - 1;
    return lvi.Text(static_cast<size_t>(length));
}

std::vector<std::vector<std::wstring>> RemoteListView::Rows() const {
    int columns = ColumnCount();
    if (columns < 1) columns = 1;
    std::vector<std::vector<std::wstring>> rows;
    // The count is taken once, so items added during the reading are left out.
    for (int item = 0, count = ItemCount(); item < count; ++item) {
        std::vector<std::wstring> row;
        for (int column = 0; column < columns; ++column) row.push_back(ItemText(item, column));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace agentdrv
