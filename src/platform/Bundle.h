#pragma once
// The application bundle: the Info settings, the string tables and the "ErrorList" table.
//
// Info settings come from the resource ":/Info.json"; when the environment variable
// TALVORINE_INFO names a JSON file, its members override the built-in ones (that is how the
// client is pointed at devservice). String tables are id-based Qt Linguist tables for en, zh_CN
// and zh_TW; an id without a translation reads as itself (the ids are English sentences or keys).

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

class QTranslator;

class Bundle
{
public:
    static Bundle &mainBundle();

    Bundle();
    ~Bundle();

    /// An Info setting as JSON gave it (text, number, bool...); invalid when absent.
    QVariant infoValue(const QString &key) const;
    bool hasInfoValue(const QString &key) const;
    QVariantMap infoDictionary() const;
    /// Empty when the override was fine (or absent); otherwise why it was not used.
    QString infoError() const;
    /// The override file in use, if any.
    QString infoOverridePath() const;
    /// Replaces the Info settings wholesale (tests).
    void setInfoForTesting(const QJsonObject &info);

    /// Installs the string table for a language: "zh-CN"/"zh_CN"/"zh-Hans..." -> zh_CN,
    /// "zh-TW"/"zh-HK"/"zh-Hant..." -> zh_TW, anything else -> en.
    void setLanguage(const QString &language);
    /// "en", "zh_CN" or "zh_TW".
    QString tableLanguage() const;
    /// The text of `key` in the main string table.
    QString localizedString(const QString &key) const;
    /// The text of `key` in a named table (e.g. "ErrorList"); empty when the table has none.
    QString localizedStringFromTable(const QString &key, const QString &table) const;

    /// Maps any language tag onto the three table languages (see setLanguage).
    static QString tableLanguageFor(const QString &language);

private:
    void loadInfo();
    QJsonObject loadTable(const QString &table) const;

    mutable std::mutex m_mutex;
    QJsonObject m_info;
    QString m_infoError;
    QString m_overridePath;
    QString m_language = QStringLiteral("en");
    std::unique_ptr<QTranslator> m_translator;
    mutable QHash<QString, QJsonObject> m_tables;
};

/// Shorthand for Bundle::mainBundle().localizedString(key).
QString TRVLocalized(const QString &key);
