// Reads a list view of another process. Its item and column messages carry
// pointers, which Windows does not marshal: the structures and buffers live
// in memory allocated inside the child.
#pragma once

#include "tests/driver/unique.h"

#include <string>
#include <vector>

namespace agentdrv {

class RemoteListView {
public:
    explicit RemoteListView(HWND listView);

    int ItemCount() const;
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    std::wstring ColumnText(int column) const;
    std::wstring ItemText(int item, int subItem) const;
    // Every item with as many texts as there are columns, in display order.
    std::vector<std::vector<std::wstring>> Rows() const;

private:
    class RemoteBlock;
    template <class T>
    struct RemoteTextRequest;
    HWND m_listView;
    UniqueHandle m_process;
};

}  // namespace agentdrv
