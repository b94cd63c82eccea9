/*
 * Builds the message dialog: a 350 x 490 content view holding a wrapped, centred plain-text label
 * and a white, rounded OK button whose click dismisses the controller through TRVPresentation. The
 * constructor creates every widget once and places them by calling resizeEvent itself; later
 * resizes rerun the same placement. The fields are QPointers, so a child a caller deleted reads as
 * null and its placement is skipped. The caller puts the message into titleTextField.
 */
#include "login/TRVAlterViewController.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSuperView.h"

#include <QLabel>
#include <QResizeEvent>

namespace {
// Vertical offsets in the 490-high view: the message box spans 194 to 234, and the button starts 9
// points lower, at 243.
constexpr int kMessageTop = 194;
constexpr int kButtonTop = 243;
}

TRVAlterViewController::TRVAlterViewController(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    resize(350, 490);
    m_contentView = new TRVSuperView(rect(), this);
    m_contentView->setObjectName(QStringLiteral("contentView"));

    m_titleTextField = new QLabel(m_contentView);
    m_titleTextField->setTextFormat(Qt::PlainText);  // the service's message, as it stands
    m_titleTextField->setObjectName(QStringLiteral("titleTextField"));
    m_titleTextField->setFont(TRVFont::systemFontOfSize(13));
    QPalette pal = m_titleTextField->palette();
    pal.setColor(QPalette::WindowText, TRVColor::mainFontColor());
    m_titleTextField->setPalette(pal);
    m_titleTextField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleTextField->setWordWrap(true);  // a long message wraps instead of losing both ends
    m_titleTextField->setTextInteractionFlags(Qt::NoTextInteraction);

    m_okButton = new TRVAnswerButton(m_contentView);
    m_okButton->setObjectName(QStringLiteral("OK"));
    const QPixmap image = TRVImages::imageNamed(QStringLiteral("setting_save_normal"));
    m_okButton->setBackgroundNormalColor(Qt::white);
    m_okButton->setBackgroundHoverColor(Qt::white);
    m_okButton->setBackgroundHighlightColor(Qt::white);
    m_okButton->setBackgroundSelectedColor(Qt::white);
    m_okButton->setNormalImage(image);
    m_okButton->setHoverImage(image);
    m_okButton->setHighlightImage(image);
    // Gives all four button states the same 12-point corner by calling each setter through a
    // member-function pointer.
    for (auto set : {&TRVAnswerButton::setCornerNormalRadius, &TRVAnswerButton::setCornerHoverRadius,
                     &TRVAnswerButton::setCornerHighlightRadius, &TRVAnswerButton::setCornerSelectedRadius})
        (m_okButton->*set)(12);
    m_okButton->setCommonRadius(12);
    m_okButton->setFont(TRVFont::systemFontOfSize(12));
    m_okButton->setNormalColor(Qt::white);
    m_okButton->setHoverColor(Qt::white);
    m_okButton->setHighlightColor(Qt::white);
    m_okButton->setSelectedColor(Qt::white);
    m_okButton->setCanSelected(false);
    m_okButton->setTitle(TRVLocalized(QStringLiteral("OK")));
    m_okButton->_addTarget(this, [this] { btnAction(m_okButton); });
    // Called with a null event so the base handler is skipped while the first layout is still
    // applied.
    resizeEvent(nullptr);
}

void TRVAlterViewController::resizeEvent(QResizeEvent *e)
{
    if (e)
        QWidget::resizeEvent(e);
    // Only what is still there is placed: an emptied controller stays empty.
    if (m_contentView && m_contentView->parentWidget() == this)
        m_contentView->setGeometry(rect());
    if (m_titleTextField && m_contentView)
        m_titleTextField->setGeometry(30, kMessageTop, m_contentView->width() - 60, 40);
    if (m_okButton && m_contentView)
        m_okButton->setGeometry((m_contentView->width() - 68) / 2, kButtonTop, 68, 24);
}

void TRVAlterViewController::btnAction(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    TRVPresentation::dismissController(this);
}
