#include "account/UserOnlineView.h"

#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"

#include "platform/Bundle.h"
#include "platform/TRVLogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString text(const char *key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }
bool g_questionOpen = false;
}  // namespace

UserOnlineView::UserOnlineView()
{
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_title = new QLabel(text("UserOnlineTitle"), this);
    QFont tf = m_title->font();
    tf.setPixelSize(16);
    tf.setBold(true);
    m_title->setFont(tf);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(TRVColor::mainFontColor().name()));

    m_text = new QLabel(text("UserOnlineText"), this);
    m_text->setWordWrap(true);
    QFont bf = m_text->font();
    bf.setPixelSize(14);
    m_text->setFont(bf);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(TRVColor::mainFontGrayColor().name()));

    m_cancel = new QPushButton(text("UserOnlineCancel"), this);
    m_confirm = new QPushButton(text("UserOnlineConfirm"), this);
    for (QPushButton *b : {m_cancel, m_confirm}) {
        b->setFixedSize(120, 34);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 4px; }")
                                .arg(TRVColor::mainFontColor().name(), TRVColor::mainBorderColor().name()));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; }")
                                 .arg(TRVColor::mainThemeColor().name()));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addSpacing(12);
    buttons->addWidget(m_confirm);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 22);
    layout->addWidget(m_title);
    layout->addSpacing(10);
    layout->addWidget(m_text, 1, Qt::AlignTop);
    layout->addLayout(buttons);

    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
}

void UserOnlineView::finish(bool confirmed)
{
    // End the modal session first, then run the block.
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopModal();
    const std::function<void()> block = confirmed ? confirmBlock : cancelBlock;
    if (block)
        block();
}

void UserOnlineView::askModally(const std::function<void()> &confirm)
{
    if (g_questionOpen) {
        TRVLogs::logLevelInfo(QStringLiteral("signed-in-elsewhere question already open"), TRVLogs::TagUserRecord);
        return;
    }
    g_questionOpen = true;
    auto *view = new UserOnlineView;
    bool confirmed = false;
    view->confirmBlock = [&confirmed] { confirmed = true; };
    QPointer<KQWindow> window = new KQWindow(view);
    window->runModal();  // returns after stopModal or when the window is closed
    if (window) {
        window->close();
        window->deleteLater();
    }
    g_questionOpen = false;
    if (confirmed && confirm)
        confirm();
}
