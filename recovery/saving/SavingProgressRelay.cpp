/*
 * Folds the saving thread's frequent progress signals into one state kept under a mutex. Each
 * update changes that state and, where the overall bar depends on it, recomputes the bar, then
 * ends in Changed, which requests a refresh only if none is pending. Take hands over a copy and
 * lets the next change ask again. The per-file bar's visibility bypasses this and is signalled at
 * each flip.
 */
#include "recovery/saving/SavingProgressRelay.h"

#include "recovery/saving/QSavingFilesThread.h"

#include <climits>

namespace {

// Clamped before the cast: 3,000,000,000 becomes INT_MAX instead of a negative bar value.
int RelayedBarValue(unsigned long value)
{
    return static_cast<int>(qMin<unsigned long>(value, INT_MAX));
}

}

SavingProgressRelay::SavingProgressRelay(QObject* parent)
    : QObject(parent)
{
}

void SavingProgressRelay::Listen(const QSavingFilesThread* thread)
{
    const auto direct = Qt::DirectConnection;
    connect(thread, &QSavingFilesThread::ProcessStart, this, &SavingProgressRelay::OnStart, direct);
    connect(thread, &QSavingFilesThread::SetProgressRange, this, &SavingProgressRelay::OnRange, direct);
    connect(thread, &QSavingFilesThread::OnUncheckAllSelectedItem, this, &SavingProgressRelay::OnListUpdate,
            direct);
}

SavingProgressState SavingProgressRelay::Take()
{
    QMutexLocker lock(&m_mutex);
    const SavingProgressState taken = m_state;
    // Cleared under the same lock as the copy, so a change arriving after it sets its flag anew
    // and asks again.
    m_state.tempRangeDue = m_state.folderDue = m_state.fileDue = false;
    m_refreshAsked = false;
    return taken;
}

void SavingProgressRelay::Changed(QMutexLocker& lock)
{
    const bool ask = !m_refreshAsked;
    m_refreshAsked = true;
    // Released before the signal: a directly connected slot that calls Take would otherwise
    // deadlock on this mutex. Callers must therefore touch no shared state after Changed.
    lock.unlock();
    if (ask)
        emit RefreshDue();
}

int SavingProgressRelay::MainSteps(unsigned long files)
{
    constexpr unsigned long kMostSteps = 100;
    // Keeps files times steps within int: 1,000 files get 100 steps each, 30,000,000 get 71, and
    // more than INT_MAX files still get 1.
    return files == 0 ? 1 : static_cast<int>(qBound<unsigned long>(1, INT_MAX / files, kMostSteps));
}

void SavingProgressRelay::OnStart()
{
    // A new dialog starts empty, its per-file bar hidden; a refresh asked
    // during the last save was for its dialog.
    QMutexLocker lock(&m_mutex);
    m_state = SavingProgressState();
    m_refreshAsked = false;
    m_tempBarShown = false;
    m_begun = 0;
    m_steps = 1;
    m_listing = false;
}

void SavingProgressRelay::OnRange(unsigned long files)
{
    // The window resets the overall bar when it sets the range.
    QMutexLocker lock(&m_mutex);
    m_begun = 0;
    m_steps = MainSteps(files);
    m_state.mainValue = 0;
    Changed(lock);
}

void SavingProgressRelay::UpdateMain()
{
    // A file begun is not yet done: a single large file at 18 % leaves the
    // overall bar at 18 %, not full.
    long long value = static_cast<long long>(m_begun) * m_steps;
    // With 100 steps per file, the third file begun and 18 of 50 pieces written, this gives 300 -
    // 100 + 36 = 236. The qMin keeps surplus pieces from counting beyond their own file.
    if (!m_listing && m_begun > 0) {
        value -= m_steps;
        if (m_state.tempRange > 0)
            value += static_cast<long long>(qMin(m_state.tempValue, m_state.tempRange)) * m_steps / m_state.tempRange;
    }
    m_state.mainValue = static_cast<int>(qMin<long long>(value, INT_MAX));
}

void SavingProgressRelay::OnStepMain()
{
    QMutexLocker lock(&m_mutex);
    ++m_begun;
    UpdateMain();
    Changed(lock);
}

void SavingProgressRelay::OnFolder(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_state.folder = text;
    m_state.folderDue = true;
    Changed(lock);
}

void SavingProgressRelay::OnFile(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_state.file = text;
    m_state.fileDue = true;
    Changed(lock);
}

void SavingProgressRelay::OnTempRange(unsigned long range)
{
    QMutexLocker lock(&m_mutex);
    m_state.tempRange = RelayedBarValue(range);
    m_state.tempRangeDue = true;
    // Reset before UpdateMain, or the previous file's pieces would count against the new range.
    m_state.tempValue = 0;
    UpdateMain();
    Changed(lock);
}

void SavingProgressRelay::OnStepTemp()
{
    QMutexLocker lock(&m_mutex);
    ++m_state.tempValue;
    UpdateMain();
    Changed(lock);
}

void SavingProgressRelay::OnTempValue(unsigned long value)
{
    QMutexLocker lock(&m_mutex);
    m_state.tempValue = RelayedBarValue(value);
    UpdateMain();
    Changed(lock);
}

void SavingProgressRelay::OnTempBarShown(bool shown)
{
    QMutexLocker lock(&m_mutex);
    if (m_tempBarShown == shown)
        return;
    m_tempBarShown = shown;
    lock.unlock();
    emit TempBarShown(shown);
}

void SavingProgressRelay::OnListUpdate()
{
    // The window now shows "Updating list..." on an emptied per-file bar:
    // the last file's line and range, not yet shown, are past.
    QMutexLocker lock(&m_mutex);
    m_state.fileDue = m_state.tempRangeDue = false;
    m_state.tempValue = 0;
    // Set before UpdateMain, which then counts the last file begun as done although its piece
    // count was just cleared.
    m_listing = true;
    UpdateMain();
    Changed(lock);
}
