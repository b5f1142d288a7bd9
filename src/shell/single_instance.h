#pragma once
// One controller per user: a lock file and a local socket in the user's runtime folder. The
// first instance holds the lock and listens; a later one hands its file paths over the
// socket and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR or Qt's fallback) + "/vn480-th".
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it then holds the lock and listens.
    bool TryBecomePrimary();
    // Hands the paths (made absolute) to the first instance; false when it cannot be reached
    // within `timeoutMs`.
    bool SendToPrimary(const QStringList &paths, int timeoutMs = 5000);

    QString Folder() const { return folder_; }
    QString LockPath() const;
    QString ServerPath() const;

signals:
    // Another instance was started with these files (possibly none).
    void FilesReceived(const QStringList &paths);

private:
    void OnConnection();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};
