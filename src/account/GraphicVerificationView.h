#pragma once
// The picture-code dialog of the sign-in pages, in its safe form: the service judges the answer.
// The dialog fetches a picture ("user/getVCodeGif": "GIFBase64" and "Key"), the user types what it
// shows, and confirm hands the key and the typed text to `confirmBlock`; the page sends them with
// its SMS-code request as "GraphicKey" and "GraphicCode", and a wrong answer comes back as that
// request's 3009. Only when a reply still carries an answer ("PlainTextEncode", the older form)
// is the typed text checked here first (300 s, any case).
//
// 350 x 228. Closing (cancel, the close button, a confirm) always runs `cancelBlock`; a confirm
// then runs `confirmBlock`. Main thread only.

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class RequestModel;

class GraphicVerificationView : public QWidget
{
    Q_OBJECT
public:
    using Fetch = std::function<void(std::function<void(const std::optional<RequestModel> &)>)>;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 228;
    static constexpr qint64 kAnswerLifetimeS = 300;
    /// How pictures are fetched (tests); null restores TRVMeetingService::requestVCodeGifWithParams.
    static void setFetch(Fetch fetch);

    explicit GraphicVerificationView(QWidget *parent = nullptr);

    /// Asks the picture code for a page: a cover over `page` swallows its clicks while the dialog
    /// shows as a child window of the page's window; cancelling (or any close) removes the cover,
    /// a confirm then hands the key and the typed text to `confirm`. Returns the cover.
    static QWidget *askOver(QWidget *page, std::function<void(const QString &key, const QString &code)> confirm);

    std::function<void(const QString &key, const QString &code)> confirmBlock;
    std::function<void()> cancelBlock;

    QLineEdit *verificationTf() const { return m_field; }
    QLabel *imgView() const { return m_image; }
    QPushButton *confirmBtn() const { return m_confirm; }
    QPushButton *cancelBtn() const { return m_cancel; }
    QPushButton *imgBtn() const { return m_imgBtn; }
    QString key() const { return m_key; }

    void btnHandler();
    void confirmHandler();
    void closeWindow();

private:
    void getVCodeGif();
    void onReply(const std::optional<RequestModel> &model);

    QLabel *m_title = nullptr;
    QPushButton *m_imgBtn = nullptr;
    QLabel *m_image = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QString m_key;
    QString m_codeStr;  // only from the older reply form
    std::optional<qint64> m_timeInterval;
    bool m_closed = false;
};
