#include "shell/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// The message: "VN480-OPEN\n", then one absolute path per line, then an empty line.
const QByteArray kHello = "VN480-OPEN\n";
// A message larger than this is not from our program.
constexpr qint64 kMaxMessage = 4 * 1024 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent), folder_(folder)
{
    if (folder_.isEmpty()) {
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty())
            runtime = QDir::tempPath();
        folder_ = runtime + QStringLiteral("/vn480-th");
    }
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::LockPath() const
{
    return folder_ + QStringLiteral("/controller.lock");
}

QString SingleInstance::ServerPath() const
{
    return folder_ + QStringLiteral("/controller.socket");
}

bool SingleInstance::TryBecomePrimary()
{
    QDir().mkpath(folder_);
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // A lock left by a crashed run is taken over (QLockFile checks the owner process).
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind belongs to a run that is gone.
    QLocalServer::removeServer(ServerPath());
    if (server_->listen(ServerPath()))
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return true;
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, socket, buffer] {
            if (!buffer->startsWith(kHello)) {
                socket->deleteLater();
                return;
            }
            QStringList paths;
            for (const QByteArray &line : buffer->mid(kHello.size()).split('\n'))
                if (!line.isEmpty())
                    paths << QString::fromUtf8(line);
            buffer->clear();
            socket->deleteLater();
            emit FilesReceived(paths);
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessage) {
                socket->abort();
                return;
            }
            // The message is complete at its empty line.
            if (buffer->endsWith("\n\n") || *buffer == kHello + '\n')
                finish();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool SingleInstance::SendToPrimary(const QStringList &paths, int timeoutMs)
{
    QByteArray message = kHello;
    for (const QString &p : paths) {
        const QString absolute = QFileInfo(p).absoluteFilePath();
        // A path with a line break cannot be sent as a line; such a file is not ours to open.
        if (absolute.contains(QLatin1Char('\n')))
            continue;
        message += absolute.toUtf8() + '\n';
    }
    message += '\n';
    QElapsedTimer clock;
    clock.start();
    // The first instance may hold the lock a moment before it listens.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(ServerPath());
        if (socket.waitForConnected(std::max(100, timeoutMs - static_cast<int>(clock.elapsed())))) {
            socket.write(message);
            const bool written = socket.waitForBytesWritten(std::max(100, timeoutMs - static_cast<int>(clock.elapsed())));
            socket.flush();
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return written || socket.bytesToWrite() == 0;
        }
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
}
