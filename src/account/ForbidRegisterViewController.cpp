/*
 * Builds the page shown when registration is refused. It has a back button, a picture, a wrapping
 * description and a rich-text contact line with the configured telephone number. presentOver sizes
 * the page to cover another page and presents it with an animator; back dismisses it.
 * setupConstraints positions every child from the current size and runs again on every resize, so
 * the layout follows the page.
 */
#include "account/ForbidRegisterViewController.h"

#include "account/DialogLook.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSuperView.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>

ForbidRegisterViewController::ForbidRegisterViewController(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ForbidRegisterViewController"));
    TRVView::setBackgroundColor(this, Qt::white);

    m_contentView = new TRVSuperView(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));

    m_backBtn = new KQButton(this);
    m_backBtn->setObjectName(QStringLiteral("backBtn"));
    const QPixmap back = TRVImages::imageNamed(QStringLiteral("start_back"));
    m_backBtn->setImage(back);
    m_backBtn->setImagePosition(KQButton::ImageOnly);
    m_backBtn->setBorderWidth(0);
    m_backBtn->setButtonColor(Qt::transparent);
    m_backBtn->setActiveButtonColor(Qt::transparent);
    m_backBtn->setPointingHandCursor(true);
    // A missing image falls back to 24 x 24 so the button stays clickable.
    const QSize backSize = back.isNull() ? QSize(24, 24) : back.size() / back.devicePixelRatio();
    m_backBtn->resize(backSize);
    m_backBtn->setTarget(this, [this](KQButton *) { backHandler(); });

    m_descriptionLbl = new KQLabel(this);
    m_descriptionLbl->setObjectName(QStringLiteral("descriptionLbl"));
    m_descriptionLbl->setText(TRVLocalized(QStringLiteral("ForbidRegister")));
    m_descriptionLbl->setWordWrap(true);
    DialogLook::styleLabel(m_descriptionLbl, TRVColor::colorWithHex(0x333333), 14);

    m_forbidImgView = new QLabel(this);
    m_forbidImgView->setObjectName(QStringLiteral("forbidImgView"));
    const QPixmap forbid = TRVImages::imageNamed(QStringLiteral("login_forbidregister"));
    m_forbidImgView->setPixmap(forbid);
    // A missing picture gets size 0 x 0 and still takes part in the layout.
    m_forbidImgView->resize(forbid.isNull() ? QSize(0, 0) : forbid.size() / forbid.devicePixelRatio());

    m_contactUsLbl = new KQLabel(this);
    m_contactUsLbl->setObjectName(QStringLiteral("contactUsLbl"));
    m_contactUsLbl->setTextFormat(Qt::RichText);
    DialogLook::styleLabel(m_contactUsLbl, TRVColor::colorWithHex(0x333333), 13);
    m_contactUsLbl->setText(contactLine(Bundle::mainBundle().infoValue(QString::fromLatin1(kTelephoneSetting)).toString()));

    setupConstraints();
}

ForbidRegisterViewController *ForbidRegisterViewController::presentOver(QWidget *page)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *forbid = new ForbidRegisterViewController;
    // Sized to the page before presenting, so the first layout already matches it.
    forbid->setGeometry(page->rect());
    TRVPresentation::presentViewController(page, forbid, TRVPresentAnimator::create());
    TRVView::setBackgroundColor(forbid, Qt::white);
    return forbid;
}

QString ForbidRegisterViewController::contactLine(const QString &telephone)
{
    // Both parts are HTML-escaped because the label renders rich text: a number containing "<" is
    // shown as typed.
    return TRVLocalized(QStringLiteral("CallUs")).toHtmlEscaped() + QStringLiteral("<span style=\"color:#035BED\">") +
           telephone.toHtmlEscaped() + QStringLiteral("</span>");
}

void ForbidRegisterViewController::backHandler() { TRVPresentation::dismissController(this); }

void ForbidRegisterViewController::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    setupConstraints();
}

void ForbidRegisterViewController::setupConstraints()
{
    const int w = width();
    const int h = height();
    m_contentView->setGeometry(rect());
    m_backBtn->move(50, 4);
    // The description reaches 10 past both sides of the page and sits 10 below its centre.
    const int descW = w + 20;
    const int descH = std::max(20, m_descriptionLbl->heightForWidth(descW));
    // Example for a 400 x 300 page with a 40 px description: width 420, x -10, y = 150 + 10 - 20 =
    // 140.
    m_descriptionLbl->setGeometry(-10, h / 2 + 10 - descH / 2, descW, descH);
    // Centred horizontally, 10 px above the description.
    m_forbidImgView->move((w - m_forbidImgView->width()) / 2, m_descriptionLbl->y() - 10 - m_forbidImgView->height());
    const QSize contact = m_contactUsLbl->sizeHint();
    // Centred by its size hint, 20 px above the bottom edge.
    m_contactUsLbl->setGeometry((w - contact.width()) / 2, h - 20 - contact.height(), contact.width(), contact.height());
}
