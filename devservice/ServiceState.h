#pragma once
// What devservice knows while it runs: the fixed context of this run and the mutable service
// data, guarded by one mutex. Each area keeps its data in its own struct inside ServiceData,
// with the start values made by ServiceData::initial(); /__control/reset goes back to them.

#include "RsaFields.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

/// Fixed for the whole run.
struct ServiceContext
{
    QString dataDir;
    quint16 port = 0;
    bool demo = false;
    std::shared_ptr<const RsaFieldCipher> rsa;

    /// "127.0.0.1:<port>".
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    /// "https://127.0.0.1:<port>".
    QString origin() const { return QStringLiteral("https://") + hostPort(); }
};

/// The server switches answered by "config/getConfig".
struct ConfigData
{
    QJsonObject switches;
};

/// The meeting services (MeetingRoutes.cpp).
struct MeetingData
{
    QSet<QString> ended;
    QJsonObject options;
    QJsonObject subtitles;
    QJsonArray attendeeReports;
    QJsonArray feedbackBatches;
    bool ignoreFraud = false;
    int uploads = 0;
    qint64 lastUploadBytes = 0;
    int ipReports = 0;
    int ipReportCode = 0;  ///< reply Code of the IP report (/__control/ipReport), 0 success
    int inviteAnswers = 0;
    int statusChanges = 0;
};

/// Sign-in sessions (SignInReply.cpp): the tokens issued so far and their user ids.
struct AuthData
{
    static constexpr int kMaxSessions = 1000;
    QHash<QString, QString> sessions;  ///< token -> UserId
    QStringList order;                 ///< tokens, oldest first (bounds the table)
};

/// Faults injected through /__control/fault, by lower-case endpoint path.
struct FaultData
{
    struct Fault
    {
        QString kind;  // "delay", "error", "malformed", "drop"
        qint64 ms = 0;
        int status = 500;
        int count = 1;
    };
    QMap<QString, Fault> pending;
};

/// The web pages (PageRoutes.cpp): what the probe page reported and the exports served.
struct PageData
{
    static constexpr int kMaxExports = 100;
    QJsonObject probe;     ///< page name -> {operation name: result kind}
    QJsonArray exports;    ///< {"host", "path", "vToken": "session"/"other"/"absent"}, newest last
};

struct ServiceData
{
    PageData pages;
    ConfigData config;
    MeetingData meeting;
    AuthData auth;
    FaultData faults;
    quint64 resets = 0;

    static ServiceData initial(const ServiceContext &context);
};

class ServiceState
{
public:
    explicit ServiceState(ServiceContext context);

    const ServiceContext &context() const { return m_context; }

    /// Runs `f(ServiceData &)` under the lock and returns its result.
    template <typename F>
    auto with(F &&f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_data);
    }

    /// Back to the start values of every area.
    void reset();

private:
    const ServiceContext m_context;
    std::mutex m_mutex;
    ServiceData m_data;
};
