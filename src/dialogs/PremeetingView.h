#pragma once
// Pre-meeting settings: the video-watermark switch and, when the user's cloud-recording options
// have EnableCMR, the automatic cloud-recording switch. A click sends its one option to
// "user/setOption" ("OpenVideoWatermark" or "AutoCloudRecord", "true"/"false"); there is no save
// button; Close and Esc close its window. One request per switch is under way at a time, so the
// service gets the values in click order: a click while one is under way is sent when it is
// answered (unless the switch is back at the value under way). A success writes the value into
// the login manager; a refusal or a failed request puts the switch back to the last value the
// service took (unless it was clicked again meanwhile) and a toast says why. Each
// showing sets the switches from the login manager. Which rows exist is decided when the view is
// built. 420 wide, 372 high in "en-US", 322 otherwise. The opener keeps it in one KQWindow shown
// with runNormal(). Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;
class TRVLinkLabel;

class PremeetingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kEnglishHeight = 372;
    static constexpr int kOtherHeight = 322;

    PremeetingView();
    ~PremeetingView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();

    bool hasRecordingRows() const { return m_autoRecordBtn != nullptr; }
    KQLabel *titleLbl() const { return m_titleLbl; }
    KQLabel *watermarkLbl() const { return m_watermarkLbl; }
    KQLabel *watermarkDescriptionLbl() const { return m_watermarkDescriptionLbl; }
    KQButton *watermarkBtn() const { return m_watermarkBtn; }
    /// Null without EnableCMR.
    KQLabel *autoRecordLbl() const { return m_autoRecordLbl; }
    KQLabel *recordDescriptionLbl() const { return m_recordDescriptionLbl; }
    KQButton *autoRecordBtn() const { return m_autoRecordBtn; }
    TRVLinkLabel *policyLbl() const { return m_policyLbl; }
    KQButton *closeBtn() const { return m_closeBtn; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum class Option { AutoCloudRecord, OpenVideoWatermark };
    void toggle(Option option);
    void send(Option option);
    void readSwitches();
    void setupConstraints();
    KQButton *switchFor(Option option) const;

    KQLabel *m_titleLbl = nullptr;
    KQLabel *m_autoRecordLbl = nullptr;
    KQLabel *m_recordDescriptionLbl = nullptr;
    KQButton *m_autoRecordBtn = nullptr;
    KQLabel *m_watermarkLbl = nullptr;
    KQLabel *m_watermarkDescriptionLbl = nullptr;
    KQButton *m_watermarkBtn = nullptr;
    TRVLinkLabel *m_policyLbl = nullptr;
    KQButton *m_closeBtn = nullptr;
    // Per switch: a request under way, its value, and the value the switch shows now.
    struct Pending
    {
        bool inFlight = false;
        bool sent = false;
        bool wanted = false;
        bool confirmed = false;  // the value the service is known to hold
    };
    Pending m_pending[2];
};
