#pragma once
// The anti-fraud notice of the entrance-check and registration pages: it warns against strangers
// who ask to share the screen, and its only button ("I got it") stays disabled for the first
// 5 seconds while it counts down ("I got it(5)" ... "I got it(1)"). Pressing it closes the notice.
// It has no close button (a close box would let the notice be dismissed before the count ends),
// no callbacks, and sends nothing to the service.
//
// The pages show it 0.5 s after they load (or when the page shows, if its fade-in ends later), in
// a KQWindow run with runChildMask over the page's window, so the page cannot be used until the
// notice is confirmed; it stands clear of the page's commit button. 350 x 192. Main thread only.

#include <QWidget>

class KQButton;
class KQLabel;
class TRVCountdown;

class FraudWarningView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 192;
    static constexpr int kStartCount = 6;
    static constexpr qint64 kTickMs = 1000;

    FraudWarningView();
    ~FraudWarningView() override;

    /// A new notice in a new KQWindow over `page`'s window (mask over its content), shown at once,
    /// or, for a page still fading in over another, when it shows. `keepInView` (the page's
    /// next step, its commit button) is never covered, not even wholly. The caller keeps no
    /// reference; the window deletes itself once closed (or with the page, never shown).
    static FraudWarningView *showOver(QWidget *page, QWidget *keepInView = nullptr);

    void confirmHandler();
    void closeWindow();

    int count() const { return m_count; }
    bool isCounting() const;
    KQLabel *titleLbl() const { return m_titleLbl; }
    KQButton *confirmBtn() const { return m_confirmBtn; }

private:
    void setupTimer();
    void tick();

    int m_count = kStartCount;
    TRVCountdown *m_timer = nullptr;
    KQLabel *m_titleLbl = nullptr;
    KQButton *m_confirmBtn = nullptr;
};
