#pragma once

#include <QObject>

// FAT12/16/32 engine: quick scan from the directories, deep scan over the clusters.
class CDosPartition : public QObject
{
    Q_OBJECT
public:
    explicit CDosPartition(QObject* parent = nullptr);
    ~CDosPartition() override;
};
