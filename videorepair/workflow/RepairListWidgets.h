#pragma once
// The two small widget classes of the video-repair window's lists and the
// record of one repair-list row.
#include <QPushButton>
#include <QString>
#include <QTreeWidget>

// A tree that never toggles a check box with Space and has no context menu.
class MyTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A flat push button with an id that reports a press of any mouse button at
// once, and lets the press reach the list that holds it.
class CustomButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CustomButton(QWidget* parent = nullptr);
    void SetID(unsigned int id) { m_nId = id; }
    unsigned int GetId() const { return m_nId; }

signals:
    void MousePressed(unsigned int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    unsigned int m_nId = 0;
};

// The repair list's text, rows and action buttons alike: "Helvetica neue
// Medium" at 13 pixels, the size the list's columns were drawn for. At 13
// points of a Linux screen the dates and the status alone would need more
// than the list's width, and the action buttons would lie out of sight.
QFont RepairListFont(bool underline = false);
// The look both file lists share: grey header, the check box faces, slim
// scroll bars and the blue of a chosen row.
QString RepairListStyleSheet();

// A row's action button as wide as its text: a flat button with a little
// room on either side.
int RowButtonWidth(const QPushButton* button);

// One repair-list row: its place in the add-file list, its source and its
// action button (owned by the list).
struct RefScan
{
    unsigned int id = 0;
    QString sourcePath;
    CustomButton* button = nullptr;
};

// Columns of the repair list, by their header labels.
enum RepairColumn {
    ColFileName = 0,
    ColPath = 1,
    ColSize = 2,
    ColModified = 6,
    ColCreated = 7,
    ColStatus = 8,
    ColAction = 9,
    ColAction2 = 10,
    ColRepairing = 11,
    ColSourcePath = 12,
    ColState = 13, // beyond the header: "4" queued, "5" taken up, "-1" aborted
};

// What the decoder made of a repaired output, kept in its row's status cell.
enum RepairResultRole {
    DecodedRole = Qt::UserRole, // frames decoded, -1 when no decoder ran
    SamplesRole,                // video samples written
    ErrorFreeRole,              // the decoder reported nothing
    HeaderFramesRole,           // video frames the clip's own header lists; 0 unknown
    SoundMsRole,                // sound written in milliseconds, -1 none
    SoundExpectedRole,          // the clip had sound to recover
    CutShortRole,               // the clip's data ended before the clip did
};
