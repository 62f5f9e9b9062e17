#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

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
    // While held, requests wait unanswered, as a slow download does, until
    // Release() answers them and every later one at once.
    void Hold();
    void Release();
    int Waiting() const { return int(m_waiting.size()); }

protected:
    void incomingConnection(qintptr socket) override;

private:
    struct Answer
    {
        int status;
        QByteArray body;
    };
    void Reply(QTcpSocket* socket, const QString& path);

    QHash<QString, Answer> m_answers;
    bool m_bHeld = false;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_waiting;
};
