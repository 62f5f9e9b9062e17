#pragma once

#include "photorepair/results/SaveDialogFrame.h"

class QFrame;
class QLabel;
class QPushButton;

// The program's information box: an icon, a message and OK. The caller sets
// the picture on `label_5` and the text of `label_2`, then runs exec().
class MessageBox : public SaveDialogFrame
{
    Q_OBJECT
public:
    MessageBox(QWidget* parent, ZuderazTalwickApp& app);

    QFrame* frame;
    QLabel* label;
    QLabel* label_5;
    QLabel* label_2;
    QPushButton* YesBtn;
    QPushButton* NoBtn;

    // Puts the information icon and `text` into the box and runs it.
    void ShowInfo(const QString& text);
    // Tests replace it to see the box instead of waiting for a person.
    static std::function<void(MessageBox*)>& Runner();

public slots:
    void CloseApplication();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RepairDialogStyle::Drag m_drag;
    bool m_bConstructed = false;
};
