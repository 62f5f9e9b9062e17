#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// A window that shows one file: pictures as pictures, anything else as the
// start of its text. It stands where a system preview panel would.
class PreviewPanel : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // Loads what the window shows; the file may be removed afterwards. The
    // title is the name the user knows the file by (the file's own name when
    // empty). Pictures larger than the bound are shown smaller, never larger
    // than they are.
    void ShowFile(const QString& path, const QString& title = QString());

    static constexpr int kMaxPictureWidth = 1024;
    static constexpr int kMaxPictureHeight = 768;

private:
    QLabel* m_picture;
    QPlainTextEdit* m_text;
};
