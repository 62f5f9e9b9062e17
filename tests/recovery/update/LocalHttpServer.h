#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

// A small HTTP server on 127.0.0.1 that answers GET requests from a table of
// paths; unknown paths get 404.
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    LocalHttpServer();
    void Serve(const QString& path, const QByteArray& body, int status = 200);
    // "http://127.0.0.1:<port>/update/"
    QString FolderUrl() const;

protected:
    void incomingConnection(qintptr socket) override;

private:
    struct Answer
    {
        int status;
        QByteArray body;
    };
    QHash<QString, Answer> m_answers;
};
