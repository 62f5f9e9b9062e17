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

    // Loads what the window shows; the file may be removed afterwards.
    void ShowFile(const QString& path);

private:
    QLabel* m_picture;
    QPlainTextEdit* m_text;
};
