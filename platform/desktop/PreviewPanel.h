#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// What the lists say of a found file, for a file the window cannot show as a
// picture. Empty values are left out.
struct PreviewFacts
{
    QString size;
    QString created;
    QString modified;
};

// A window that shows one file: a picture as the picture; any other file
// (a video, a document, a sound) by its name, kind, size and dates, never by
// its bytes. It stands where a system preview panel would.
class PreviewPanel : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // Loads what the window shows; the file may be removed afterwards. The
    // title is the name the user knows the file by (the file's own name when
    // empty). Pictures larger than the bound are shown smaller, never larger
    // than they are. Without a size in `facts` the file's own is given.
    void ShowFile(const QString& path, const QString& title = QString(), const PreviewFacts& facts = {});

    static constexpr int kMaxPictureWidth = 1024;
    static constexpr int kMaxPictureHeight = 768;

private:
    QLabel* m_picture;
    QLabel* m_facts;
};
