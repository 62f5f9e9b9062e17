#pragma once

#include <QSet>

#include <cstdint>

// The folder ids on the path a walk down the found tree is at. Children are
// found by their parent's id, so a damaged catalog (a folder whose id is that
// of one of its own ancestors, or whose parent is itself) would lead such a
// walk round for ever: a folder already on the path is not entered again.
class FolderPath
{
public:
    bool Holds(uint64_t id) const { return m_ids.contains(id); }

    // Holds `id` for the lifetime of the step; `entered` is false when it
    // was on the path already.
    class Step
    {
    public:
        Step(FolderPath& path, uint64_t id) : m_path(path), m_id(id), m_entered(!path.Holds(id))
        {
            if (m_entered)
                m_path.m_ids.insert(id);
        }
        ~Step()
        {
            if (m_entered)
                m_path.m_ids.remove(m_id);
        }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        FolderPath& m_path;
        uint64_t m_id;
        bool m_entered;
    };

private:
    QSet<uint64_t> m_ids;
};
