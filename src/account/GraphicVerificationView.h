#pragma once
// The picture-code dialog of the sign-in pages, in its safe form: the service judges the answer.
// The dialog fetches a picture ("user/getVCodeGif": "GIFBase64" and "Key"), the user types what it
// shows, and confirm hands the key and the typed text to `confirmBlock`; the page sends them with
// its SMS-code request as "GraphicKey" and "GraphicCode", and a wrong answer comes back as that
// request's 3009. Only when a reply still carries an answer ("PlainTextEncode", the older form)
// is the typed text checked here first (300 s, any case).
//
// 350 x 228. A confirm with a non-empty answer hands `confirmBlock` a completion and keeps the
// dialog open, its controls disabled, while the page's code request runs. The page calls the
// completion once with the request's outcome (its reply's Code, -1 for a transport failure):
// 3009 (a wrong picture answer) takes the wrong-answer path here (the toast "Verification code
// error", the field emptied, a new picture, the dialog open) and the completion returns true, so
// the page reports nothing; any other outcome closes the dialog and returns false, and the page
// reports it. An empty field sends nothing (the wrong-answer path). Closing (cancel, the close
// button, the end of a request) always runs `cancelBlock`. Main thread only.

#include <QWidget>

#include <functional>
#include <optional>

class KQButton;
class KQLabel;
class QLabel;
class QLineEdit;
class RequestModel;

class GraphicVerificationView : public QWidget
{
    Q_OBJECT
public:
    using Fetch = std::function<void(std::function<void(const std::optional<RequestModel> &)>)>;
    /// The page's report of its code request: the reply's Code (-1 when it failed); true when
    /// the dialog took the outcome (a wrong answer), false when the page reports it.
    using Done = std::function<bool(int code)>;
    using Confirm = std::function<void(const QString &key, const QString &code, Done done)>;
    static constexpr int kWrongAnswerCode = 3009;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 228;
    static constexpr qint64 kAnswerLifetimeS = 300;
    /// How pictures are fetched (tests); null restores TRVMeetingService::requestVCodeGifWithParams.
    static void setFetch(Fetch fetch);

    explicit GraphicVerificationView(QWidget *parent = nullptr);

    /// Asks the picture code for a page: a cover over `page` swallows its clicks while the dialog
    /// shows as a child window of the page's window; cancelling (or any close) removes the cover,
    /// a confirm then hands the key and the typed text to `confirm`. Returns the cover.
    static QWidget *askOver(QWidget *page, Confirm confirm);

    Confirm confirmBlock;
    std::function<void()> cancelBlock;

    QLineEdit *verificationTf() const { return m_field; }
    QLabel *imgView() const { return m_image; }
    KQLabel *titleLbl() const { return m_title; }
    KQButton *confirmBtn() const { return m_confirm; }
    KQButton *cancelBtn() const { return m_cancel; }
    KQButton *imgBtn() const { return m_imgBtn; }
    KQButton *closeBtn() const { return m_close; }
    QString key() const { return m_key; }
    /// True while the page's code request runs.
    bool isBusy() const { return m_busy; }

    void btnHandler();
    void confirmHandler();
    void closeWindow();

private:
    void getVCodeGif();
    void onReply(const std::optional<RequestModel> &model);
    void wrongAnswer();
    void setBusy(bool busy);

    KQLabel *m_title = nullptr;
    KQButton *m_imgBtn = nullptr;
    QLabel *m_image = nullptr;
    QLineEdit *m_field = nullptr;
    KQButton *m_confirm = nullptr;
    KQButton *m_cancel = nullptr;
    KQButton *m_close = nullptr;
    QString m_key;
    QString m_codeStr;  // only from the older reply form
    std::optional<qint64> m_timeInterval;
    bool m_closed = false;
    bool m_busy = false;
    quint64 m_request = 0;
};
