#pragma once

#include <QObject>

// Engine for Macs with the T2 or Apple-silicon chip: mounted volumes and raw blocks.
class T2M1ChipEngine : public QObject
{
    Q_OBJECT
public:
    explicit T2M1ChipEngine(QObject* parent = nullptr);
    ~T2M1ChipEngine() override;
};
