// The QtKeychain side of the keychain: built into libtalvorine-keychain.so (and linked into tests).

#include "platform/KeychainBackend.h"

#include <qt5keychain/keychain.h>

namespace {

Keychain::Result resultOf(QKeychain::Job *job, KeychainBackend::Kind kind)
{
    Keychain::Result r;
    switch (job->error()) {
    case QKeychain::NoError:
        r.status = Keychain::Status::Ok;
        if (kind == KeychainBackend::Kind::Read)
            r.data = static_cast<QKeychain::ReadPasswordJob *>(job)->binaryData();
        return r;
    case QKeychain::EntryNotFound:
        r.status = Keychain::Status::NotFound;
        break;
    case QKeychain::AccessDenied:
        r.status = Keychain::Status::Denied;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        r.status = Keychain::Status::Unavailable;
        break;
    default:
        r.status = Keychain::Status::Failed;
        break;
    }
    r.error = job->errorString();
    if (r.error.isEmpty())
        r.error = Keychain::statusName(r.status);
    return r;
}

void runJob(KeychainBackend::Kind kind, const QString &service, const QString &account, const QByteArray &secret,
            KeychainBackend::Finish finish)
{
    QKeychain::Job *job = nullptr;
    switch (kind) {
    case KeychainBackend::Kind::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeychainBackend::Kind::Write: {
        auto *w = new QKeychain::WritePasswordJob(service);
        w->setBinaryData(secret);
        job = w;
        break;
    }
    case KeychainBackend::Kind::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a clear-text file instead of the keyring
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [kind, finish](QKeychain::Job *j) { finish(resultOf(j, kind)); });
    job->start();
}

struct Announce
{
    Announce() { KeychainBackend::announce(&runJob); }
} announceOnLoad;

}  // namespace
