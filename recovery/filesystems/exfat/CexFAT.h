#pragma once

#include <QObject>

// exFAT engine: quick scan and the deep search over the clusters.
class CexFAT : public QObject
{
    Q_OBJECT
public:
    explicit CexFAT(QObject* parent = nullptr);
    ~CexFAT() override;
};
