#pragma once

#include "recovery/results/FindFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QShortcut;

// The edit field of the find box.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget* parent = nullptr);

signals:
    void OnEditBoxPressed();
    void OnEditBoxDefault();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The clear button of the find box.
class ClearButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ClearButton(QWidget* parent = nullptr);

public slots:
    void textChanged(const QString& text) { setVisible(!text.isEmpty()); }

protected:
    void changeEvent(QEvent* event) override;
};

// The find box of the results window: an edit field with a grey "Search" hint,
// Find and Find Next buttons, a clear button, Ctrl+F and Ctrl+G.
class CustomSearchWidget : public QLabel
{
    Q_OBJECT
public:
    explicit CustomSearchWidget(QWidget* parent = nullptr);

    CustomLineEdit* m_pLineEdit;
    QPushButton* m_pFindButton;
    QPushButton* m_pFindNextButton;
    ClearButton* m_pClearButton;
    QLabel* m_pHintLabel;
    FindFile m_findFile;
    QShortcut* m_pFindShortcut;
    QShortcut* m_pFindNextShortcut;

public slots:
    void OnCustomLineEditPressed();
    void SearchNow();
    void OnnCustomLineEditTextChanged(QString text);
    void OnCustomLineEditClear();
    void SetEditBoxDefault();
    void OnFindText();
    void OnFindNext();
    void OnFindUsingShortcut();
    void OnFindNextUsingShortcut();
    void ShowFindNextBtn();
    void OnInfo(QString text);
    void OnClearSearchBox();

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    // The typed text; a leading "*." loses its star.
    QString SearchText() const;
    void StartSearch(bool next);
    void RetranslateHint();
};
