#pragma once
// The sign-in rows that carry no typed text: the remember-me check row, the agreement row with
// its links, the commit row with its error line, the option row under the sign-in form and the
// commit area. All built in code (docs/login.md gives the frames); what their buttons do is the
// page's business. Frames are Qt's (y down). Main thread only.

#include "uikit/CLLable.h"
#include "uikit/TRVSuperView.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class CTBaseButton;
class QLabel;
class TRVAnswerButton;
class TRVHyperlinkModel;

/// The remember-me row: the check box (its images and ticked state are the page's) and its label.
/// Makes `box` a check box of the sign-in pages: "login_auto_normal" while not ticked,
/// "public_check" while selected (state 3); a click (mouse or keyboard) toggles it, before any
/// handler connected later to its clicked signal runs.
void styleCheckBox(TRVAnswerButton *box);

/// The back button of a page pushed over the sign-in page: the "start_back" chevron in every
/// state, shown at once, at `frame` of `page`; named "backButton". Esc clicks it (TRVDialogKeys)
/// while nothing is presented over the page or open over its window.
TRVAnswerButton *newBackButton(QWidget *page, const QRect &frame);

class TRVAutoLoginCellView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVAutoLoginCellView(QWidget *parent = nullptr);
    TRVAnswerButton *autoLoginBtn() const { return m_autoLoginBtn; }
    QLabel *cellLabel() const { return m_cellLabel; }
    /// The width that shows the whole label on one line (box, gap and the text in its font).
    int neededWidth() const;
    /// 20 when the label fits `w` on one line, else 32 (two lines).
    int heightForWidth(int w) const override;
    /// Lays the label over the row beside the box (also after a resize).
    void layoutLabel();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVAnswerButton *m_autoLoginBtn = nullptr;
    QLabel *m_cellLabel = nullptr;
};

/// The agreement row: a rich-text line whose links open in the system browser (http and https
/// only), and the agree button the registration page toggles.
class TRVRegisterAgreementCell : public QWidget
{
    Q_OBJECT
public:
    explicit TRVRegisterAgreementCell(QWidget *parent = nullptr);
    QLabel *detailLabel() const { return m_detailLabel; }
    TRVAnswerButton *agreeButton() const { return m_agreeButton; }
    /// Shows the model's attributed text.
    void setAttributedStringModel(const TRVHyperlinkModel &model);
    /// Opens `link` in the system browser when it is an http or https address; false otherwise.
    static bool openLink(const QString &link);

private:
    QLabel *m_detailLabel = nullptr;
    TRVAnswerButton *m_agreeButton = nullptr;
};

/// The commit row: the commit button (250 x 42) and the red error line above it.
class TRVCommitCellView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowWidth = 250;
    static constexpr int kRowHeight = 62;

    explicit TRVCommitCellView(QWidget *parent = nullptr);
    QLabel *errorTextField() const { return m_errorTextField; }
    TRVAnswerButton *commitButton() const { return m_commitButton; }

    /// Empty text: nothing changes. Otherwise logs it, shows it whole (wrapped; red, or the
    /// theme colour for a success text) and makes it the tooltip. A text of more than one line
    /// makes the row taller upwards: the button keeps its place on the page.
    void showError(const QString &text);
    /// Empties and hides the error line (the row gets its first height back).
    void hideError();

private:
    void growFor(int lineHeight);
    int m_grown = 0;
    QLabel *m_errorTextField = nullptr;
    TRVAnswerButton *m_commitButton = nullptr;
};

/// The option row: "VCodeLogin", "Sign Up" and the join button, placed from the row's centre.
class TRVOptionView : public QWidget
{
    Q_OBJECT
public:
    struct Widths
    {
        int left, right, join;
    };
    /// 80 / 55 / 85 for "en-US", 65 / 32 / 60 for every other interface language (a title wider
    /// than its width widens its button, see widthFor).
    static Widths widthsFor(const QString &jsLanguage);

    explicit TRVOptionView(QWidget *parent = nullptr);
    TRVAnswerButton *leftButton() const { return m_leftButton; }
    TRVAnswerButton *rightButton() const { return m_rightButton; }
    TRVAnswerButton *JoinButton() const { return m_joinButton; }
    QWidget *separator() const { return m_separator; }
    double trvHeight() const { return m_trvHeight; }
    void setTrvHeight(double h) { m_trvHeight = h; }

    /// A button's width: the design's, or its title's in its font when wider.
    static int widthFor(const QAbstractButton *button, int designWidth);
    /// Places the three buttons (again after a title or font change).
    void layoutButtons();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVAnswerButton *m_leftButton = nullptr;
    TRVAnswerButton *m_rightButton = nullptr;
    TRVAnswerButton *m_joinButton = nullptr;
    QWidget *m_separator = nullptr;
    Widths m_widths{};
    double m_trvHeight = 0;
};

/// The message line: the whole text, wrapped onto as many lines as it needs (bottom-aligned, so
/// one line sits right above the commit button); red for an error, the theme colour for a
/// success text ("VCodeSendSuccess"). The tooltip holds the text too.
class TRVErrorLineLabel : public CLLable
{
    Q_OBJECT
public:
    explicit TRVErrorLineLabel(QWidget *parent = nullptr);
    /// Sets the text, its colour and the tooltip.
    void setText(const QString &text);
    /// The text as shown: always the whole text.
    QString shownText() const;
    /// The height the text needs at `width` (one line's height at least).
    int neededHeight(int width) const;
    /// True for the texts that report a success (shown in the theme colour, not red).
    static bool isSuccessText(const QString &text);
    static QColor errorColor();
    static QColor successColor();

signals:
    void textChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
};

/// The commit area (300 x 70): the error line and, under it, the commit button, disabled at
/// first. Clicks on the area beside them go nowhere. A message longer than one line makes the
/// area taller by `extraHeight()` (the page lays it out again and moves the rows below down):
/// the button stays at the area's bottom, the message above it.
class TRVCommitView : public TRVSuperView
{
    Q_OBJECT
public:
    static TRVCommitView *initTitle(const QString &title, QWidget *parent = nullptr);
    static constexpr int kHeight = 70;
    /// The height the current message needs beyond one line.
    int extraHeight() const;

    TRVErrorLineLabel *erroMsg() const { return m_erroMsg; }
    CTBaseButton *commitBtn() const { return m_commitBtn; }
    QString commitString() const { return m_commitString; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVCommitView(const QString &title, QWidget *parent);
    TRVErrorLineLabel *m_erroMsg = nullptr;
    CTBaseButton *m_commitBtn = nullptr;
    QString m_commitString;
};
