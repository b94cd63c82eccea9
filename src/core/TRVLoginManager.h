#pragma once
// The session hub every subsystem reads: user record, server configuration, language, session
// flags and the sign-in observers. This is the part that configuration and device facts need;
// the record, flags and sign-in operations build on it.

#include "core/TRVConfigInfoModel.h"

#include <QObject>
#include <QString>

#include <memory>

class TRVLoginManager : public QObject
{
    Q_OBJECT
public:
    static TRVLoginManager &sharedManager();

    TRVLoginManager();
    ~TRVLoginManager() override;

    /// The configuration record; null until TRVGetConfig::readConfig() ran. Read-only to all but
    /// the configuration reader.
    const TRVConfigInfoModel *configInfoModel() const { return m_configInfoModel.get(); }

    QString language() const { return m_language; }
    void setLanguage(const QString &language) { m_language = language; }

private:
    friend class TRVGetConfig;
    void setConfigInfoModel(const TRVConfigInfoModel &model);

    std::unique_ptr<TRVConfigInfoModel> m_configInfoModel;
    QString m_language;
};
