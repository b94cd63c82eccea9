#include "main/TRVMenuControllers.h"

#include "core/TRVUserInfo.h"
#include "platform/UnfilledHooks.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRVAccountInfoController::TRVAccountInfoController(QWidget *parent)
    : QWidget(parent)
{
    UnfilledHooks::note(QStringLiteral("TRVAccountInfoController"));  // a stand-in until the account's own
    auto *layout = new QVBoxLayout(this);
    m_name = new QLabel(this);
    m_name->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    layout->addWidget(m_name);
    const char *const keys[] = {"ChangePassword", "ChangeName", "Logout"};
    const unsigned choices[] = {1, 3, 0};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(qtTrId(keys[i]), this);
        b->setFlat(true);
        const unsigned c = choices[i];
        connect(b, &QPushButton::clicked, this, [this, c] { choose(c); });
        layout->addWidget(b);
    }
    setFixedSize(220, 150);
}

void TRVAccountInfoController::setUserInfo(const std::shared_ptr<TRVUserInfo> &user)
{
    m_name->setText(user ? user->UserName : QString());
}

void TRVAccountInfoController::choose(unsigned choice)
{
    if (click)
        click(choice);
}
