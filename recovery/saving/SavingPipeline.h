#pragma once

#include "recovery/saving/FileWriterPool.h"
#include "recovery/saving/QSavingFilesThread.h"

#include <deque>
#include <memory>

// What a folder's end waits for: its held files and its subfolders.
struct FolderTally
{
    std::shared_ptr<FolderTally> parent;
    std::shared_ptr<const DestinationFolder> folder;
    const tagNTDIR* entry = nullptr;
    uint64_t id = 0;
    BYTE code = 0;
    bool listed = false;     // the folder is a row of the list too
    bool rootCall = false;   // "#Root", which keeps the destination's dates
    bool walked = false;
    bool complete = true;    // everything marked in it saved, as far as settled
    unsigned long long pending = 0;
};

// A file read whole and given to the writers; its outcome as read, to be
// settled when it is written.
struct HeldFile
{
    tagNTDIR* entry = nullptr;
    int outcome = 0;   // QSavingFilesThread::Outcome
    unsigned long long zeros = 0;   // unreadable sectors written as zeros in it
    std::shared_ptr<FileWriterPool::File> file;
    std::shared_ptr<FolderTally> tally;
};

struct SavingPipeline
{
    std::unique_ptr<FileWriterPool> pool;
    std::deque<HeldFile> held;   // in the order given
    bool holdNext = false;       // the file in hand may be held
    std::shared_ptr<FileWriterPool::File> inHand;   // its target, when held
};
