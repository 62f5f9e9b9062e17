#pragma once

#include "recovery/carving/RawDataListAdder.h"
#include "recovery/filesystems/common/FoundFolderTree.h"

#include <QString>

// An engine that builds its result tree from found folders (FAT, exFAT) as
// the target of the Raw Data list adder: made-up folders go into its folder
// tree, carved files through its own hand-over.
template <class Engine>
class FolderTreeRawTarget : public RawListTarget
{
public:
    FolderTreeRawTarget(Engine& engine, FoundFolderTree& tree, uint8_t kind) : m_engine(engine), m_tree(tree), m_kind(kind)
    {
    }

    unsigned long long NextId() override { return m_engine.m_nNextId++; }
    void AddRawFolder(unsigned long long id, unsigned long long parentId, const QString& name, bool) override
    {
        // Made-up folders own no cluster; they are found by id only.
        m_tree.m_folders.Append(NewFolderRecord(id, 0, parentId, {}, 0, name, m_kind));
    }
    unsigned long FolderKeyCount() const override
    {
        return static_cast<unsigned long>(m_tree.m_hashFoldersByCluster.size());
    }
    void AddFilesEntry(tagNTDIR* record, const QString& name) override
    {
        QString text = name;
        m_engine.AddFilesEntry(record, text.data());
    }
    void ProcessInfo(const QString& text) override { emit m_engine.ProcessInfo(text); }
    void SetMaxProgressValue(unsigned long maximum) override { emit m_engine.SetMaxProgressValue(maximum); }
    void SetProgressValue(unsigned long value) override { emit m_engine.SetProgressValue(value); }

private:
    Engine& m_engine;
    FoundFolderTree& m_tree;
    uint8_t m_kind;
};
