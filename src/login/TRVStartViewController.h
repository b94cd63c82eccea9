#pragma once
// The start page: join and sign-in buttons and a settings button, each opening its page over
// this one. On load it either opens the sign-in page at once (automatic sign-in) or fetches the
// service configuration ("WebIM", "EnableReportIp") and listens for launch links; on every
// appearance it shows a stored sign-in error once in the message dialog. One launch link is acted
// on per appearance. The sign-in window does not present this page.

#include <QPointer>
#include <QWidget>

class TRVAnswerButton;
class TRVImageView;

class TRVStartViewController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVStartViewController(QWidget *parent = nullptr);
    ~TRVStartViewController() override;

    TRVAnswerButton *joinMeetingBtn() const { return m_joinMeetingBtn; }
    TRVAnswerButton *loginMeetingBtn() const { return m_loginMeetingBtn; }
    TRVAnswerButton *settingBtn() const { return m_settingBtn; }
    bool isLinking() const { return m_isLinking; }

    void joinMeetingAction(QObject *sender = nullptr);
    void loginMeetingAction(QObject *sender = nullptr);
    void settingAction(QObject *sender = nullptr);
    /// POSTs "config/getConfig"; a Code 0 reply sets WebIM and EnableReportIp where present.
    void getIMcomfig();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void viewDidLoad();
    void viewWillAppear();
    void viewDidAppear();
    void viewDidDisappear();
    void observeLinks(const char *where);
    void present(QWidget *page);

    TRVImageView *m_background = nullptr;
    TRVImageView *m_logo = nullptr;
    TRVAnswerButton *m_joinMeetingBtn = nullptr;
    TRVAnswerButton *m_loginMeetingBtn = nullptr;
    TRVAnswerButton *m_settingBtn = nullptr;
    bool m_isLinking = false;
    bool m_loadedWithAutoLogin = false;
    quint64 m_linkObserver = 0;
};
