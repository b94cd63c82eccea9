#pragma once
// A real QWebView with the script bridge, fed with pages through setHtml on a chosen address, a
// signed-in user and the configuration; the desktop's opener records instead of opening anything.

#include "DesktopOpens.h"
#include "TestSupport.h"

#include "core/TRVGetConfig.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "main/TRVBridgePage.h"
#include "main/TRVJSOCHelpers.h"
#include "main/TRVPageAddress.h"

#include <QWebFrame>
#include <QWebView>

#include "platform/Bundle.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <memory>

namespace BridgeTestKeys {
/// A public key made once per test binary, as the Info setting's character codes.
inline QString publicKeyCodes()
{
    static const QString codes = [] {
        EVP_PKEY *key = EVP_RSA_gen(1024);
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        const QString pem = QString::fromLatin1(data, int(n));
        BIO_free(bio);
        EVP_PKEY_free(key);
        QStringList out;
        for (QChar c : pem)
            out << QString::number(c.unicode());
        return out.join(QLatin1Char(','));
    }();
    return codes;
}
}  // namespace BridgeTestKeys

class BridgeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile f(QStringLiteral(":/Info.json"));
        f.open(QIODevice::ReadOnly);
        QJsonObject info = QJsonDocument::fromJson(f.readAll()).object();
        info.insert(QStringLiteral("RSA_PUBLICKEY"), BridgeTestKeys::publicKeyCodes());
        Bundle::mainBundle().setInfoForTesting(info);
        TRVGetConfig::readConfig();
        auto u = std::make_shared<TRVUserInfo>();
        u->UserId = QStringLiteral("100001");
        u->EnterpriseId = QStringLiteral("77");
        u->IMId = QStringLiteral("13800000001");
        u->setToken(QStringLiteral("tok-1"));
        TRVLoginManager::sharedManager().setUserInfo(u);
        m_user = u;
        TRVBridgePage::setAlertPresenter([this](const QString &m) { alerts << m; });
    }
    void TearDown() override
    {
        m_helper.reset();
        delete m_view;
    }

    template <typename H = TRVJSOCHelper>
    H *make(bool filePage = false)
    {
        m_helper.reset();
        delete m_view;
        m_view = new QWebView;
        auto *h = new H(m_view, filePage);
        m_helper.reset(h);
        return h;
    }
    /// Shows `body` as the document at `url` (default: the meeting page's address).
    void show(const QString &body, const QString &url = QString())
    {
        const QUrl u(url.isEmpty() ? TRVPageAddress::pageUrl(QStringLiteral("meeting")) : url);
        m_view->page()->mainFrame()->setHtml(QStringLiteral("<html><body><script>%1</script></body></html>").arg(body), u);
        TestSupport::processEvents();
    }
    QVariant js(const QString &script) { return m_view->page()->mainFrame()->evaluateJavaScript(script); }
    QString type(const QString &expr) { return js(QStringLiteral("typeof (%1)").arg(expr)).toString(); }

    std::shared_ptr<TRVUserInfo> m_user;
    QWebView *m_view = nullptr;
    std::unique_ptr<TRVJSOCHelper> m_helper;
    TestSupport::DesktopOpens desktop;
    QList<QUrl> &opened = desktop.urls;  // addresses and folders handed to the desktop's opener
    QStringList alerts;
};
