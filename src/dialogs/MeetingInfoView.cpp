#include "dialogs/MeetingInfoView.h"

#include "platform/Scheduler.h"
#include "platform/sdk/VexoSDK.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVDialog.h"

#include <QPainter>
#include <QPainterPath>

namespace {
enum MeetingProperty { Topic = 0, MeetingNumber = 5, Password = 8 };

QString meetingProperty(int which)
{
    VexoSDKMeetingService *meeting = VexoSDK::sharedSDK().getMeetingService();
    return meeting ? meeting->getMeetingProperty(which) : QString();
}

KQLabel *newLabel(QWidget *parent, const char *name, const QString &text, const QColor &color, int fontPx,
                  QFont::Weight weight)
{
    return configure(new KQLabel(parent), [&](KQLabel *l) {
        l->setObjectName(QString::fromLatin1(name));
        l->setText(text);
        TRVDialog::styleLabel(l, color, fontPx, weight);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TranslucentBackground, true);
    });
}
}  // namespace

MeetingInfoView::MeetingInfoView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("MeetingInfoView"));
    const QString topic = meetingProperty(Topic);
    const QString number = meetingProperty(MeetingNumber);
    const QString password = meetingProperty(Password);
    const QColor caption = colorWithHexString(QStringLiteral("#FFFFFF"), 0.6);

    m_titleLbl = newLabel(this, "titleLbl", topic, Qt::white, 18, QFont::Medium);
    m_titleLbl->setWordWrap(true);
    m_meetingNum = newLabel(this, "meetingNum", localizedString(QStringLiteral("Meeting ID")), caption, 13, QFont::Normal);
    m_meetingNumValue = newLabel(this, "meetingNumValue", number, Qt::white, 13, QFont::Normal);
    if (!password.isEmpty()) {
        m_meetingPassword = newLabel(this, "meetingPassword", localizedString(QStringLiteral("Password")), caption, 13,
                                     QFont::Normal);
        m_meetingPasswordValue = newLabel(this, "meetingPasswordValue", password, Qt::white, 13, QFont::Normal);
    }
    setupConstraints();
}

MeetingInfoView::~MeetingInfoView() = default;

void MeetingInfoView::setupConstraints()
{
    const int innerW = kWidth - 40;
    const int titleH = std::max(m_titleLbl->heightForWidth(innerW), m_titleLbl->fontMetrics().height());
    m_titleLbl->setGeometry(20, 20, innerW, titleH);
    const int rowH = m_meetingNum->sizeHint().height();
    const int numY = m_titleLbl->geometry().bottom() + 1 + 25;
    m_meetingNum->setGeometry(20, numY, kValueLeft - 20, rowH);
    m_meetingNumValue->setGeometry(kValueLeft, numY, kWidth - kValueLeft - 20, rowH);
    QWidget *last = m_meetingNumValue;
    if (m_meetingPassword) {
        const int pwY = m_meetingNum->geometry().bottom() + 1 + 15;
        m_meetingPassword->setGeometry(20, pwY, kValueLeft - 20, rowH);
        m_meetingPasswordValue->setGeometry(kValueLeft, pwY, kWidth - kValueLeft - 20, rowH);
        last = m_meetingPasswordValue;
    }
    setFixedSize(kWidth, last->geometry().bottom() + 1 + 20);
}

void MeetingInfoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, colorWithHexString(QStringLiteral("#000000"), 0.9));
}
