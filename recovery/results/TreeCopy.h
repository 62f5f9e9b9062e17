#pragma once

class QTreeWidget;

// A copy of the left tree that one list keeps while another is shown: a
// widget never shown, made when first filled or read, so that a window whose
// lists are never switched (a scan stopped, a window closed) makes none.
class TreeCopy
{
public:
    TreeCopy() = default;
    ~TreeCopy();
    TreeCopy(const TreeCopy&) = delete;
    TreeCopy& operator=(const TreeCopy&) = delete;

    // The copy, made on first use.
    QTreeWidget* Tree();
    QTreeWidget* operator->() { return Tree(); }
    operator QTreeWidget*() { return Tree(); }
    // Empties the copy if there is one; makes none.
    void Clear();
    // Whether the copy holds no rows; makes none.
    bool Empty() const;

private:
    QTreeWidget* m_tree = nullptr;
};
