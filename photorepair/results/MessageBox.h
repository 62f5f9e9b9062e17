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

    // Puts the information icon and `text` into the box, each word broken
    // where it is wider than the message's place and the box grown
    // downwards to the lines it takes, so that all of it is in sight.
    void SetInfo(const QString& text);
    // SetInfo, then runs the box.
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
    // The width of the message's place in the current language.
    int MessageWidth() const;

    RepairDialogStyle::Drag m_drag;
    bool m_bConstructed = false;
};
