#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QPushButton;
class QTextEdit;

// The offer of a newer version: product name, the new version's details from
// the staged version text, "What's new" and Update / Cancel.
class QMinorUpdate : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QMinorUpdate(QWidget* parent = nullptr);

    QString GetVersion();

    QLabel* label_2;
    QLabel* label;
    QTextEdit* textEdit;
    QPushButton* WhatsNewBtn;
    QPushButton* UpdateButton;
    QPushButton* CancelButton;

public slots:
    void DownloadApp();
    void CancelDownload();
    void WhatNewInUpdate();

protected:
    // Every way out gives the offer up as Cancel does: the staged version text goes.
    void closeEvent(QCloseEvent* event) override;
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void PlaceExtras() override;
    void retranslateUi() override;

private:
    void ShowNewVersionDetails();
    QString StagedVersionPath() const;

    QString m_strVersionFileName;
};
