/*
 * Builds the fixed-size About page. The constructor creates the version label and then calls
 * awakeFromNib, which fills that label and lays out the hotline caption, the numbers and the
 * policy links from the bottom up, each one placed relative to the one before. privacyLbl creates
 * the link label on first use, with addresses that join the configured page base to paths from the
 * string table.
 */
#include "settings/TRVAboutUs.h"

#include "core/StringValidate.h"
#include "core/TRVConfigInfoModel.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLinkLabel.h"
#include "uikit/TRVNibViews.h"

namespace {

/// A string-table text with an empty default: a key without a text reads as empty.
QString textOrEmpty(const char *key)
{
    const QString k = QString::fromLatin1(key);
    const QString t = Bundle::mainBundle().localizedString(k);
    // A key with no text comes back as the key itself. Example: a missing "PrivacyUrl" yields
    // empty here, so the address is only the page base.
    return t == k ? QString() : t;
}

QString text(const char *key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

QString pageBase()
{
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    // With no configuration loaded the base is empty, and each address is just its path.
    return config ? config->app : QString();
}

QFont systemFont(int pointSize)
{
    QFont f;
    // The size is set in pixels, not points.
    f.setPixelSize(pointSize);
    f.setWeight(QFont::Normal);
    return f;
}

QString colourCss(const QColor &c)
{
    // Gives #rrggbb without alpha, for use inside the rich-text style.
    return c.name(QColor::HexRgb);
}

}  // namespace

TRVAboutUs::TRVAboutUs(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVAboutUs"));
    // The layout in awakeFromNib computes positions from kHeight, so the fixed size keeps them
    // valid.
    setFixedSize(kWidth, kHeight);
    // The nib's own outlet: the version line across the top.
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setGeometry(0, 30, kWidth, 24);
    m_versionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Must come after m_versionLabel is created, because awakeFromNib uses it directly.
    awakeFromNib();
}

void TRVAboutUs::registerNibView()
{
    TRVNibViews::registerView<TRVAboutUs>();
}

void TRVAboutUs::awakeFromNib()
{
    // 1. The version line.
    m_versionLabel->setText(QStringLiteral("%1 V%2").arg(text("Version"), TRVDevice::fetchVersion()));
    m_versionLabel->setFont(systemFont(14));
    QPalette pal = m_versionLabel->palette();
    pal.setColor(QPalette::WindowText, TRVColor::mainFontGrayColor());
    m_versionLabel->setPalette(pal);

    // 2. The hotline caption: 30 from the left edge, its bottom 50 above the view's bottom.
    m_hotlineLbl = new KQLabel(this);
    m_hotlineLbl->setObjectName(QStringLiteral("hotlineLbl"));
    m_hotlineLbl->setText(text("CallUs"));
    m_hotlineLbl->setFont(systemFont(12));
    m_hotlineLbl->setStyleSheet(QStringLiteral("color: #999999;"));
    m_hotlineLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_hotlineLbl->adjustSize();
    // Example: a caption 17 high gets y = kHeight − 67, which puts its bottom edge 50 above the
    // view's bottom.
    m_hotlineLbl->move(30, kHeight - 50 - m_hotlineLbl->height());

    // 3. The hotline numbers, 4 right of the caption, centred on it; only the separator between
    //    the two numbers is grey.
    m_telTextF = new QLabel(this);
    m_telTextF->setObjectName(QStringLiteral("TelTextF"));
    m_telTextF->setFont(systemFont(14));
    m_telTextF->setTextFormat(Qt::RichText);
    m_telTextF->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString hotline = Bundle::mainBundle().infoValue(QStringLiteral("CUSTOMER_SERVICE_TEL")).toString();
    const QString blue = colourCss(TRVColor::mainThemeColor());
    QString html;
    // Example: with 13 or more characters, characters 0–11 are blue, character 12 is grey and the
    // rest is blue again; 12 or fewer are all blue.
    if (hotline.size() > 12) {
        html = QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:#808080\">%3</span>"
                              "<span style=\"color:%1\">%4</span>")
                   .arg(blue, hotline.left(12).toHtmlEscaped(), hotline.mid(12, 1).toHtmlEscaped(),
                        hotline.mid(13).toHtmlEscaped());
    } else {
        html = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(blue, hotline.toHtmlEscaped());
    }
    m_telTextF->setText(html);
    m_telTextF->adjustSize();
    // right() is the last pixel column (left + width − 1), so + 1 gives the caption's right edge
    // and + 4 adds the gap.
    m_telTextF->move(m_hotlineLbl->geometry().right() + 1 + 4,
                     m_hotlineLbl->geometry().center().y() - m_telTextF->height() / 2);

    // 4. The links: their bottom 8 above the numbers, 28 from the left edge.
    KQLabel *links = privacyLbl();
    links->adjustSize();
    // Depends on the numbers' position, so it must run after step 3.
    links->move(28, m_telTextF->y() - 8 - links->height());
}

KQLabel *TRVAboutUs::privacyLbl()
{
    // Created once; every later call returns the same label.
    if (m_privacyLbl)
        return m_privacyLbl;
    // The two links on the link label (escaped texts, web addresses only, opened in the
    // desktop's browser).
    auto *label = new TRVLinkLabel(QStringLiteral("about"), this);
    m_privacyLbl = label;
    m_privacyLbl->setObjectName(QStringLiteral("privacyLbl"));
    m_privacyLbl->setFont(systemFont(13));
    const QString privacy = text("Privacy Policy");
    const QString terms = text("User Agreement");
    const QColor ink = TRVColor::colorWithHex(0x202020);
    QStringList missing;
    // Each link text is paired with its address inside the combined "privacy | terms" line.
    m_privacyLbl->setText(TRVLinkLabel::linkedHtml(QStringLiteral("%1 | %2").arg(privacy, terms),
                                                   {{privacy, privacyAddress()}, {terms, termsAddress()}}, ink, ink,
                                                   &missing));
    return m_privacyLbl;
}

QString TRVAboutUs::privacyAddress()
{
    return pageBase() + textOrEmpty("PrivacyUrl");
}

QString TRVAboutUs::termsAddress()
{
    return pageBase() + textOrEmpty("TermsUrl");
}

bool TRVAboutUs::openLink(const QString &link)
{
    // Returns whatever openWebAddress reports for the link.
    return TRVTask::openWebAddress(link, QStringLiteral("about"));
}
