#include "subtitles/SubtitlesView.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"

#include <QLabel>
#include <QPushButton>

namespace {
void logCall(const char *name) { TRVLogs::logLevelInfo(QString::fromLatin1(name), TRVLogs::TagSDK); }

QLabel *title(QWidget *parent, const QString &text, const QString &style)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}  // namespace

SubtitlesView::SubtitlesView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitlesView"));
    setGeometry(frame);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#SubtitlesView{background:rgba(0,0,0,150);}"));
    m_setting = new QPushButton(QStringLiteral("⚙"), this);
    m_setting->setObjectName(QStringLiteral("settingButton"));
    m_setting->setFixedSize(24, 24);
    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setFixedSize(24, 24);
    m_setting->move(qMax(0, frame.width() - 60), 8);
    m_close->move(qMax(0, frame.width() - 32), 8);
    connect(m_setting, &QPushButton::clicked, this, [this] {
        if (settingBlock)
            settingBlock();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        hide();
        if (closeBlock)
            closeBlock();
    });
}

void SubtitlesView::refreshFont() { logCall("SubtitlesView refreshFont"); }
void SubtitlesView::refreshColor() { logCall("SubtitlesView refreshColor"); }
void SubtitlesView::refreshPosition() { logCall("SubtitlesView refreshPosition"); }

SubtitleSettingView::SubtitleSettingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitleSettingView"));
    setFixedSize(kWidth, kHeight);
    title(this, TRVLocalized(QStringLiteral("Subtitle settings")), QStringLiteral("color:#202020;font-size:14px;"))
        ->setGeometry(0, 16, kWidth, 24);
}

ZhuanXieView::ZhuanXieView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ZhuanXieView"));
    setFixedSize(kWidth, kHeight);
    title(this, TRVLocalized(QStringLiteral("Transcribing")), QStringLiteral("color:#202020;font-size:14px;"))
        ->setGeometry(0, 16, kWidth, 24);
    auto *close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setGeometry(kWidth - 32, 12, 24, 24);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void ZhuanXieView::closeWindow()
{
    if (QWidget *w = window(); w && w != this)
        w->close();
    if (m_closeBlock)
        m_closeBlock();
}

ZhuanxieEndView::ZhuanxieEndView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ZhuanxieEndView"));
    setFixedSize(kWidth, kHeight);
    title(this, TRVLocalized(QStringLiteral("Real-time transcription has ended")),
          QStringLiteral("color:#202020;font-size:14px;"))
        ->setGeometry(0, 60, kWidth, 40);
    auto *ok = new QPushButton(TRVLocalized(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry((kWidth - 100) / 2, kHeight - 48, 100, 30);
    connect(ok, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void ZhuanxieEndView::closeWindow()
{
    if (QWidget *w = window(); w && w != this)
        w->close();
}
