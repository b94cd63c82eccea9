/*
 * Holds the application's info dictionary and its localisation. The constructor registers the
 * compiled-in resources once and reads the info. setLanguage picks en, zh_CN or zh_TW, installs
 * the matching translator and sets the language that localizedStringFromTable uses. One mutex
 * guards the info, translator, language and cached tables.
 */
#include "platform/Bundle.h"

#include "platform/Singletons.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTranslator>

static void trvInitResources()
{
    // Resources of a static library must be registered by hand.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}

Bundle &Bundle::mainBundle()
{
    static SingletonHolder<Bundle> holder;
    return holder.get();
}

Bundle::Bundle()
{
    static std::once_flag once;
    // call_once keeps a second Bundle from registering the resources again.
    std::call_once(once, trvInitResources);
    loadInfo();
}

Bundle::~Bundle()
{
    // The application object may already be gone when the singleton is destroyed; in that case
    // removing the translator is skipped.
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
}

void Bundle::loadInfo()
{
    QFile builtIn(QStringLiteral(":/Info.json"));
    if (builtIn.open(QIODevice::ReadOnly))
        m_info = QJsonDocument::fromJson(builtIn.readAll()).object();

    const QString overridePath = qEnvironmentVariable("TALVORINE_INFO");
    if (overridePath.isEmpty())
        return;
    QFile file(overridePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_infoError = QStringLiteral("cannot read TALVORINE_INFO file %1: %2").arg(overridePath, file.errorString());
        return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        m_infoError = QStringLiteral("TALVORINE_INFO file %1 is not a JSON object: %2").arg(overridePath, err.errorString());
        return;
    }
    const QJsonObject o = doc.object();
    // Override keys replace built-in ones one by one, and built-in keys the override lacks stay.
    // An override that fails to read or parse changes nothing and only sets m_infoError;
    // m_overridePath is set only on success.
    for (auto it = o.begin(); it != o.end(); ++it)
        m_info.insert(it.key(), it.value());
    m_overridePath = overridePath;
}

QVariant Bundle::infoValue(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_info.contains(key))
        return {};
    return m_info.value(key).toVariant();
}

bool Bundle::hasInfoValue(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.contains(key);
}

QVariantMap Bundle::infoDictionary() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info.toVariantMap();
}

QString Bundle::infoError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_infoError;
}

QString Bundle::infoOverridePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overridePath;
}

void Bundle::setInfoForTesting(const QJsonObject &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info = info;
}

QString Bundle::tableLanguageFor(const QString &language)
{
    // For example, 'zh_Hant_HK' becomes 'zh-hant-hk', which maps to zh_TW; 'zh-SG' maps to zh_CN;
    // 'fr_FR' maps to en.
    const QString l = QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    if (l.startsWith(QLatin1String("zh"))) {
        if (l.contains(QLatin1String("hant")) || l.contains(QLatin1String("-tw")) || l.contains(QLatin1String("-hk")) ||
            l.contains(QLatin1String("-mo")))
            return QStringLiteral("zh_TW");
        return QStringLiteral("zh_CN");
    }
    return QStringLiteral("en");
}

void Bundle::setLanguage(const QString &language)
{
    const QString table = tableLanguageFor(language);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_language = table;
    // The application holds a raw pointer to the installed translator, so it is removed before the
    // unique_ptr frees it. When loading fails, the language is still set and the empty translator
    // is not installed.
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = std::make_unique<QTranslator>();
    if (m_translator->load(QStringLiteral(":/i18n/talvorine_%1.qm").arg(table)) && QCoreApplication::instance())
        QCoreApplication::installTranslator(m_translator.get());
}

QString Bundle::tableLanguage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_language;
}

QString Bundle::localizedString(const QString &key) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_translator) {
            const QString t = m_translator->translate(nullptr, key.toUtf8().constData());
            // An empty translation, including one from a translator that failed to load, falls
            // back to the key itself.
            if (!t.isEmpty())
                return t;
        }
    }
    return key;
}

QJsonObject Bundle::loadTable(const QString &table) const
{
    // localizedStringFromTable calls this with m_mutex held. A missing or unreadable table is
    // cached as an empty object, so its file is never opened again.
    auto it = m_tables.find(table);
    if (it != m_tables.end())
        return *it;
    QJsonObject o;
    QFile f(QStringLiteral(":/tables/%1.json").arg(table));
    if (f.open(QIODevice::ReadOnly))
        o = QJsonDocument::fromJson(f.readAll()).object();
    m_tables.insert(table, o);
    return o;
}

QString Bundle::localizedStringFromTable(const QString &key, const QString &table) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QJsonObject t = loadTable(table);
    // A table holds one object per language mapping keys to strings. A non-string value counts as
    // missing, and a key found in neither the current language nor en gives an empty string.
    const QJsonValue v = t.value(m_language).toObject().value(key);
    if (v.isString())
        return v.toString();
    // Fall back to the English table.
    const QJsonValue en = t.value(QStringLiteral("en")).toObject().value(key);
    return en.isString() ? en.toString() : QString();
}

QString TRVLocalized(const QString &key)
{
    return Bundle::mainBundle().localizedString(key);
}
