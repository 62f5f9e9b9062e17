#include "tests/recovery/update/LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    listen(QHostAddress::LocalHost, 0);
}

void LocalHttpServer::Serve(const QString& path, const QByteArray& body, int status)
{
    m_answers.insert(path, {status, body});
}

QString LocalHttpServer::FolderUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/update/").arg(serverPort());
}

void LocalHttpServer::Hold()
{
    m_bHeld = true;
}

void LocalHttpServer::Release()
{
    m_bHeld = false;
    for (const auto& [socket, path] : m_waiting)
        if (socket)
            Reply(socket, path);
    m_waiting.clear();
}

void LocalHttpServer::Reply(QTcpSocket* socket, const QString& path)
{
    const Answer answer = m_answers.value(path, Answer{404, QByteArray("not here")});
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
                  + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
    socket->disconnectFromHost();
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = request.split(' ');
        const QString path = QString::fromLatin1(words.value(1));
        if (m_bHeld)
            m_waiting.append({socket, path});
        else
            Reply(socket, path);
    });
}
