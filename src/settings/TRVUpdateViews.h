#pragma once
// The views of the update flow (TRVUpdateFlow): the release notes inside the update dialog
// (TRVUpdateView, 402 x 170), the download progress panel (TRVProgressView, 402 x 186) with its
// percentage bar (TRVProgress), and the download-complete panel (TRVDownloadCompleteView, 402 x
// 186). They only display; the flow sets their buttons' targets and feeds the bar. The top
// picture of both panels is drawn here (a blue band with a package), as is the close cross.
// Main thread only.

#include <QString>
#include <QWidget>

class QLabel;
class QTextEdit;
class TRVAnswerButton;

class TRVUpdateView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 402;
    static constexpr int kHeight = 170;
    explicit TRVUpdateView(QWidget *parent = nullptr);
    /// Shows the release notes; a value that is not a string, or is empty, keeps the text.
    void setUpdateDetail(const QVariant &detail);
    QTextEdit *infoText() const { return m_infoText; }
    QWidget *subView() const { return m_subView; }

private:
    QWidget *m_subView = nullptr;
    QTextEdit *m_infoText = nullptr;
};

/// The bar: a 4-high track 32 from the left and 72 from the right edge, the filled part and
/// the percentage 37 inside the right edge.
class TRVProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TRVProgress(QWidget *parent = nullptr);
    /// Shows a fraction: above 1 changes nothing; below 0 (or not a number) shows as 0.
    void setProgress(double p);
    QWidget *progrssBg() const { return m_track; }
    QWidget *current() const { return m_current; }
    QLabel *progressLabel() const { return m_label; }
    double progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutBar();
    QWidget *m_track = nullptr;
    QWidget *m_current = nullptr;
    QLabel *m_label = nullptr;
    double m_progress = 0;
};

/// The picture, the title and the close cross shared by the two panels.
class TRVUpdatePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 402;
    static constexpr int kHeight = 186;
    TRVUpdatePanel(const QString &title, QWidget *parent);
    QLabel *imgView() const { return m_img; }
    QLabel *title() const { return m_title; }
    TRVAnswerButton *completeX() const { return m_close; }

private:
    QLabel *m_img = nullptr;
    QLabel *m_title = nullptr;
    TRVAnswerButton *m_close = nullptr;
};

class TRVProgressView : public TRVUpdatePanel
{
    Q_OBJECT
public:
    explicit TRVProgressView(QWidget *parent = nullptr);
    TRVProgress *progress() const { return m_progress; }
    void setProgressValue(double p);

private:
    TRVProgress *m_progress = nullptr;
};

class TRVDownloadCompleteView : public TRVUpdatePanel
{
    Q_OBJECT
public:
    explicit TRVDownloadCompleteView(QWidget *parent = nullptr);
    TRVAnswerButton *completeBtn() const { return m_completeBtn; }

private:
    TRVAnswerButton *m_completeBtn = nullptr;
};

/// Kept with the update views; nothing creates it.
class TRVUpdateInfo
{
public:
    explicit TRVUpdateInfo(const QString &token) : m_token(token) {}
    QString token() const { return m_token; }
    void requetInfo() {}

private:
    QString m_token;
};
