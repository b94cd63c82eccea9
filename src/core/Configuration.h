#pragma once
// Typed reads of the bundle settings (Configuration), the service addresses computed from them
// once per process (API), and facts about the running system (System).

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Configuration
{
public:
    enum class Error { missingKey, invalidValue };

    /// Why value() gave nothing; `key` names the setting.
    struct Failure
    {
        Error error = Error::missingKey;
        QString key;
        QString caseName() const;
    };

    /// The setting `key` as a T, or nothing with `*why` (when given) saying why: missingKey when
    /// absent, invalidValue when it is neither a T nor a text that converts to one.
    template <typename T>
    static std::optional<T> value(const QString &key, Failure *why = nullptr);

    static QVariant rawValue(const QString &key, bool *present);
};

template <>
std::optional<QString> Configuration::value<QString>(const QString &key, Failure *why);
template <>
std::optional<int> Configuration::value<int>(const QString &key, Failure *why);
template <>
std::optional<bool> Configuration::value<bool>(const QString &key, Failure *why);

/// Ends the process on a broken configuration. The client's main() installs a handler that ends
/// the start-up (status 78) or, once running, quits the application with 78. Without a handler
/// (tools, tests that do not install one) the logs are flushed, the message printed and the
/// process exits with status 78. A handler must not return normally unless the caller may carry
/// on with an empty value.
class FatalError
{
public:
    using Handler = std::function<void(const QString &message)>;
    static void raise(const QString &message);
    static void setHandler(Handler handler);  // empty restores the default
};

class API
{
public:
    static QString base();
    static QString h5();
    static QString domain();
    static QString im();
    static QString live();
    static QString contact();
    static QString publicKey();
    static QString dialupEnv();
};

class System
{
public:
    static QString version();
    static QString buildVersion();
    static QString name();
    static QString uuid();
    /// "zh-CN", "zh-TW", "en-US", or empty when there are no preferred languages.
    static QString language();
    /// The same mapping for a given first preferred language (empty list -> empty).
    static QString languageFor(const QStringList &preferred);

    /// Where the facts come from (tests point these at their own files).
    static QString osReleasePath();
    static void setOsReleasePath(const QString &path);
    static QString machineIdPath();
    static void setMachineIdPath(const QString &path);
    /// Key/value pairs of an os-release file (quotes removed); empty when unreadable.
    static QVariantMap readOsRelease(const QString &path);
};

/// The application's version and name from the bundle settings.
class BundleInfo
{
public:
    static QString appVersion();
    static QString appName();
};
