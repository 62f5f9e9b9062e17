#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QTextEdit;

// The small frameless window in which one found file is previewed: a
// picture, the text of a document, or the no-preview picture.
class QPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QPreviewWindow(QWidget* parent = nullptr);

    QLabel* PreviewLabel;
    QLabel* label;
    QLabel* FileNameLabel;
    QTextEdit* textEdit;
    QLabel* NoPreviewLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint m_dragPosition;
};

// Shows the extracted file at `path` in `window` (text, a picture scaled to
// the window, or the no-preview picture of the interface language) and
// removes the file. An empty path changes nothing.
void FilePreview(QPreviewWindow& window, const QString& path);
