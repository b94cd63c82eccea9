/*
 * A minimal sign-in window: a fixed-size, titled window with a centred label that is deleted when
 * it closes.
 */
#include "main/SignInWindowStandIn.h"

#include "main/AppDelegate.h"

#include "core/TRVDevice.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

const QString SignInWindowStandIn::kTitle = QStringLiteral("Talvorine登录");

SignInWindowStandIn::SignInWindowStandIn()
{
    setObjectName(QStringLiteral("TRVLoginWindowController"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // 500 px tall for "en-US", 490 px otherwise.
    setFixedSize(350, TRVDevice::jsFommartLanguage() == QLatin1String("en-US") ? 500 : 490);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Talvorine"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void SignInWindowStandIn::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only an accepted close that the user made is reported; closes made in code, as in a window
    // swap, are not.
    if (event->isAccepted() && event->spontaneous())
        AppDelegate::shared().signInWindowClosedByUser(this);
}
