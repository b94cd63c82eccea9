#pragma once
// The network detection tool's window: a fixed 498 x 416 floating window with a title, a close
// button, one large button ("Start detection", later "Detect again") and a content area showing
// one of three pages: the start page (picture and explanation), the "detecting" page (animation
// and text) and the result page (network name, LAN and WAN address, and the mean latency of five
// back-end services, judged green, orange or red "Timeout").
//
// At most one window exists: the SDK bridge holds it (TRVSDKHelper::detectionWC). open() makes
// one unless one is held; the close button closes it and clears the holder, and the sign-out path
// closes it too. The window deletes itself when closed; a run still under way then finishes
// without writing anywhere. Main thread only.

#include <QScrollArea>
#include <QWidget>

class CTBaseButton;
class QLabel;
class QMovie;

/// One title/value row of the result page. A latency row judges its value by bands.
class TRVNetworkDetectionItemView : public QWidget
{
    Q_OBJECT
public:
    enum class Band { None, Green, Orange, Red };
    explicit TRVNetworkDetectionItemView(QWidget *parent = nullptr);

    void setTitleStr(const QString &title);
    void setValueStr(const QString &value);
    QString titleStr() const { return m_titleStr; }
    QString valueStr() const { return m_valueStr; }
    bool isDelay() const { return m_isDelay; }
    void setIsDelay(bool on) { m_isDelay = on; }
    QLabel *titleTf() const { return m_titleTf; }
    QLabel *valueTf() const { return m_valueTf; }

    /// The band of a latency text by its leading whole number: 1-100 green, 101-998 orange,
    /// anything else (0 or less, 999 and above, no leading digits) red.
    static Band band(const QString &value);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutRow();
    QString m_titleStr;
    QString m_valueStr;
    bool m_isDelay = false;
    QLabel *m_titleTf = nullptr;
    QLabel *m_valueTf = nullptr;
    QWidget *m_line = nullptr;
};

class TRVNetworkDetectionStartView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVNetworkDetectionStartView(QWidget *parent = nullptr);
};

class TRVNetworkDetectingView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVNetworkDetectingView(QWidget *parent = nullptr);
    QMovie *movie() const { return m_movie; }

private:
    QMovie *m_movie = nullptr;
};

/// The result page: three network rows and five latency rows, in a scroll area that fills the
/// page but for a clear band of kListBottomGap at its bottom (above the window's button).
class TRVNetworkDetectionFinishView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kListBottomGap = 16;
    explicit TRVNetworkDetectionFinishView(QWidget *parent = nullptr);

    void setWorkNameDelay(const QString &v);
    void setIntranetIPDelay(const QString &v);
    void setExtranetIPDelay(const QString &v);
    /// The latency rows by probe index (Account, Launcher, H5, IM, CAPI).
    void setProbeDelay(int index, const QString &v);

    TRVNetworkDetectionItemView *workNameView() const { return m_rows[0]; }
    TRVNetworkDetectionItemView *intranetIPView() const { return m_rows[1]; }
    TRVNetworkDetectionItemView *extranetIPView() const { return m_rows[2]; }
    TRVNetworkDetectionItemView *probeView(int index) const { return m_rows[3 + index]; }
    /// The scroll area around the rows.
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVNetworkDetectionItemView *m_rows[8] = {};
    QScrollArea *m_scroll = nullptr;
};

class TRVNetworkDetectionWindowController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 498;
    static constexpr int kHeight = 416;

    TRVNetworkDetectionWindowController();

    /// Opens the one detection window: nothing (false) while the SDK bridge holds one; else a new
    /// window, floating, centred and made key, stored in the bridge.
    static bool open();

    /// One detection run; at its end the result page shows and the button reads "Detect again".
    void startDetection();
    /// The start button's action: hide it and the current page, show "detecting", run.
    void onDetectClick();
    /// The close button's action: close and clear the bridge's holder.
    void onCloseClick();

    CTBaseButton *detectBtn() const { return m_detectBtn; }
    CTBaseButton *closeBtn() const { return m_closeBtn; }
    QWidget *detectionBackView() const { return m_detectionBackView; }
    TRVNetworkDetectionStartView *startView() const { return m_startView; }
    TRVNetworkDetectingView *detectingView() const { return m_detectingView; }
    TRVNetworkDetectionFinishView *finishView() const { return m_finishView; }
    quint64 detectionType() const { return m_detectionType; }
    bool isRunning() const { return m_pending > 0; }

private:
    void setupUI();
    void finishDetection();

    CTBaseButton *m_detectBtn = nullptr;
    CTBaseButton *m_closeBtn = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_detectionBackView = nullptr;
    TRVNetworkDetectionStartView *m_startView = nullptr;
    TRVNetworkDetectingView *m_detectingView = nullptr;
    TRVNetworkDetectionFinishView *m_finishView = nullptr;
    quint64 m_detectionType = 0;
    int m_pending = 0;
    quint64 m_runNumber = 0;  // a late Wi-Fi name of an earlier run writes nothing
};
