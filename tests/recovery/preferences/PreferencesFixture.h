#pragma once

#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include "recovery/filetypes/tagAppendHdrFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A test's own HeaderFile.cfg, record lists and stores; pApp's lists are
// emptied again afterwards.
class SignatureFixture
{
public:
    explicit SignatureFixture(unsigned char edition = 16);
    ~SignatureFixture();

    // Writes the file from records given as (id, group, listed, built-in, name, extension)
    // and loads it into pApp's lists.
    struct Row
    {
        int id;
        int group;
        int listed;
        int builtIn;
        const char* name;
        const char* extension;
        QByteArray signature = QByteArray("\x01\x02\x03", 3);
        quint32 maxKB = 100;
    };
    void Load(const QList<Row>& rows);
    QByteArray FileBytes() const { return ReadFile(m_path); }
    QString Path() const { return m_path; }
    TestTree& Tree() { return m_tree; }

    // The records of pApp's list or working list.
    static QList<const tagAppendHdrFile*> Records();
    static QList<const tagAppendHdrFile*> Working();
    static QString NameOf(const tagAppendHdrFile* record);

    WidgetTestState state;

private:
    TestTree m_tree;
    QString m_path;
};

// The 336 file bytes of a record the user adds, laid down byte by byte.
QByteArray GoldenUserRecord(const QByteArray& name, const QByteArray& extension, quint32 offset,
                            const QByteArray& signature, quint8 typeId, quint32 maxKB, quint8 group);

// Runs an outside program; its standard output, or a failed test.
QByteArray RunTool(const QString& program, const QStringList& args);

class DriveListWindow;
class QPreferencesMainWindow;

// The Preferences window as a person opens it: "Settings..." of the drive page.
struct OpenedFromTheMenu
{
    explicit OpenedFromTheMenu(TestTree& tree);
    ~OpenedFromTheMenu();
    DriveListWindow* page;
    QPreferencesMainWindow* window;
};

// Closes the next information box with its OK button and keeps its text.
void AcceptNextMessage(QString* text);
// The same for the next `count` boxes, one after the other.
void AcceptMessages(int count, QStringList* texts);
