// Start-up benchmark helper: stores a signed-in user's record as the client keeps it (the
// encrypted archive in the data folder, its password in the keychain, the account in the user
// defaults), so that the next launch restores the session and opens the main window first.
// Run with the benchmark's HOME/XDG folders, inside a D-Bus session with an unlocked keyring.

#include "core/HostStorage.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talvorine"));
    const QString account = QStringLiteral("bench@example.com");
    const QString record = QStringLiteral("{\"UserId\":\"100001\",\"Token\":\"bench-token\",\"UserName\":\"Bench\",\"Email\":\"bench@example.com\"}");
    if (!HostStorage::archiveUserRecord(record, account)) {
        std::fprintf(stderr, "seed_session: the user record could not be stored (no keychain?)\n");
        return 1;
    }
    HostStorage::saveAccount(account);
    return 0;
}
