#pragma once
// Records what the client hands to the desktop's opener (QDesktopServices, which TRVTask::taskOpen
// uses) instead of opening it: http, https and file addresses, and the other schemes of its list
// (smb, ftp, mailto, javascript, ...) that the client must never hand over, while the recorder lives.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace TestSupport {

class DesktopOpens : public QObject
{
    Q_OBJECT
public:
    DesktopOpens();
    ~DesktopOpens() override;

    QList<QUrl> urls;

    /// The local files and folders opened, as paths.
    QStringList paths() const;

public slots:
    void open(const QUrl &url) { urls << url; }
};

}  // namespace TestSupport
