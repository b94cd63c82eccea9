/*
 * Builds the password-change prompt and presents it over a sign-in page. The constructor creates a
 * dimming mask, a rounded white panel holding wrapped text, a separator and two image buttons made
 * by promptButton, then places them through resizeEvent. presentIfPasswordChangeDue reads the
 * signed-in user's UpdatePwd flag. When it is set, the function creates the prompt at the page's
 * size, wires each button to dismiss the prompt and run the page's callback, and presents it with
 * the present animator. The page and the prompt are both held by QPointer, so a click acts only on
 * whichever of them still exists.
 */
#include "login/TRVFirstViewController.h"

#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSuperView.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>

namespace {
// Shared setup for both panel buttons: the object name and the localized title come from the same
// key, and the named image serves as the base, normal and hover image.
TRVAnswerButton *promptButton(QWidget *panel, const char *titleKey, const char *imageName)
{
    auto *b = new TRVAnswerButton(panel);
    b->setObjectName(QLatin1String(titleKey));
    const QPixmap image = TRVImages::imageNamed(QLatin1String(imageName));
    TRVButtonCategory::setImage(b, image);
    b->setNormalImage(image);
    b->setHoverImage(image);
    b->setFont(TRVFont::systemFontOfSize(12));
    b->setTitle(TRVLocalized(QLatin1String(titleKey)));
    return b;
}
}  // namespace

TRVFirstViewController::TRVFirstViewController(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setGeometry(0, 0, kWidth, kHeight);

    m_mask = new TRVSuperView(this);
    m_mask->setObjectName(QStringLiteral("mask"));
    TRVView::setBackgroundColor(m_mask, TRVColor::colorWithHex(0, 0.2));

    m_panel = new QWidget(m_mask);
    m_panel->setObjectName(QStringLiteral("panel"));
    TRVView::setBackgroundColor(m_panel, Qt::white);
    TRVLayer::setCornerRadius(m_panel, 8);

    m_text = new QLabel(TRVLocalized(QStringLiteral("LN_First_Change_Pwd")), m_panel);
    m_text->setFont(TRVFont::systemFontOfSize(14));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, TRVColor::mainFontColor());
    m_text->setPalette(pal);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);

    m_separator = new QWidget(m_panel);
    TRVView::setBackgroundColor(m_separator, TRVColor::mainBorderColor());

    m_leftButton = promptButton(m_panel, "OK", "lg_first_ok");
    m_leftButton->setNormalColor(Qt::white);
    m_leftButton->setSelectedColor(Qt::white);
    m_leftButton->setHoverColor(Qt::white);
    // Both buttons start selected; the colours set above for each state decide how they then look.
    m_leftButton->setButtonState(TRVAnswerButtonStateSelected);

    m_rightButton = promptButton(m_panel, "Cancle", "lg_first_no");
    m_rightButton->setNormalColor(TRVColor::mainFontGrayColor());
    m_rightButton->setSelectedColor(TRVColor::mainFontGrayColor());
    m_rightButton->setHoverColor(TRVColor::mainThemeColor());
    m_rightButton->setButtonState(TRVAnswerButtonStateSelected);

    // A null event skips the base handler but still places the children for the 330 x 440 size set
    // above.
    resizeEvent(nullptr);
}

void TRVFirstViewController::resizeEvent(QResizeEvent *e)
{
    if (e)
        QWidget::resizeEvent(e);
    // The mask keeps its 330 points whatever the root's width; its height follows the root.
    m_mask->setGeometry(0, 0, kWidth, height());
    // Beside the mask the page stays reachable: the root takes no clicks there.
    setMask(QRegion(m_mask->geometry()));
    // The panel is inset 28 points on each side, giving 330 - 56 = 274, and centred vertically: at
    // height 440 its top is (440 - 136) / 2 = 152.
    const int panelWidth = kWidth - 2 * 28;
    m_panel->setGeometry(28, (height() - kPanelHeight) / 2, panelWidth, kPanelHeight);
    m_text->setGeometry(20, 45 - 20, panelWidth - 40, 40);
    m_separator->setGeometry(0, 90, panelWidth, 1);
    // Both buttons sit 12 points above the panel's bottom (top 136 - 33 = 103), each 55 in from
    // its side; the right one starts at 274 - 55 - 72 = 147.
    m_leftButton->setGeometry(55, kPanelHeight - 12 - 21, 72, 21);
    m_rightButton->setGeometry(panelWidth - 55 - 72, kPanelHeight - 12 - 21, 72, 21);
}

bool TRVFirstViewController::presentIfPasswordChangeDue(QWidget *page, std::function<void()> reset,
                                                        std::function<void()> enter)
{
    auto user = TRVLoginManager::sharedManager().userInfo();
    // Without a page, a signed-in user or the UpdatePwd flag nothing is shown, and the caller
    // carries on with its normal path.
    if (!page || !user || !user->UpdatePwd)
        return false;
    auto *prompt = new TRVFirstViewController;
    prompt->setGeometry(page->rect());
    QPointer<QWidget> alive(page);
    QPointer<TRVFirstViewController> p(prompt);
    // The page is the connection context, so deleting the page drops both connections; the check
    // on p skips dismissing a prompt that is already gone.
    connect(prompt->leftButton(), &QPushButton::clicked, page, [alive, p, reset] {
        if (p)
            TRVPresentation::dismissController(p);
        if (alive && reset)
            reset();
    });
    connect(prompt->rightButton(), &QPushButton::clicked, page, [alive, p, enter] {
        if (p)
            TRVPresentation::dismissController(p);
        if (alive && enter)
            enter();
    });
    TRVPresentation::presentViewController(page, prompt, TRVPresentAnimator::create());
    return true;
}
