#pragma once

#include "photorepair/results/ResultCopy.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class MessageBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ZuderazTalwickApp;

// The "Save Repaired Files" step of the result screen: choose a folder,
// refuse one that cannot be written, make the save folder (asking when it
// exists), copy the checked results and tell what happened.
class RepairedSave
{
    Q_DECLARE_TR_FUNCTIONS(BrowseRepair)
public:
    struct Seams
    {
        // The folder dialog; "" = cancelled.
        std::function<QString(QWidget* parent)> chooseFolder;
        // The saving-finished dialog for the save folder's path, with the
        // lines that name the saved photos still damaged (empty when there
        // are none).
        std::function<void(QWidget* parent, const QString& path, const QString& damageNotes)> showFinished;
        // What of its damage a result row's file still holds.
        std::function<DamageLeft(const QTreeWidgetItem* row)> damageLeft;
        // The photos of the list that had nothing to save, named in the
        // notice so that a save of the others is not taken for all of them.
        std::function<QStringList()> unrepaired;
    };

    RepairedSave(ZuderazTalwickApp& app, QWidget* window, MessageBox* messageBox, Seams seams = {});

    // Returns what the copy did (nothing when no copy ran).
    SaveOutcome SaveImage(QTreeWidget* resultTree);
    bool CheckSizeOnDisk();
    SaveOutcome CopyFileNew(QTreeWidget* resultTree);

    static bool IsWritableFolder(const QString& folder);

private:
    ZuderazTalwickApp& m_app;
    QWidget* m_window;
    MessageBox* m_messageBox;
    Seams m_seams;
};
