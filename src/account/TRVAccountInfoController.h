#pragma once
// The account popover's panel, shown under the main window's user icon: the account row (name,
// user ID, trial or paid badge, minutes left for a trial) and two action rows (change password,
// sign out). The panel acts on nothing itself: each click reports one code through `click`, then
// 2 ("done, dismiss me"); the opener acts on it.
//
//     code 0 "Logout" row   1 "ChangePassword" row   2 done (after each)   3 the name area
//
// Rows are built in code and registered with TRVNibViews under their class names (in place of
// nibs). The panel is 330 x 174: the account row 94, each action row 40.
//
// The sign-out confirmation (`onLogoutClick`) lives here too: the popover's code 0 presents it
// over the main view. Main thread only.

#include "uikit/TRVBaseTextFieldCellView.h"
#include "uikit/TRVSuperView.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TRVAnswerButton;
class TRVUserInfo;

/// The badge behind the trial/paid label: a tab with a rounded left end, filled with `color`.
class TRVTrialView : public TRVSuperView
{
    Q_OBJECT
public:
    /// Red, green and blue on 0..255, alpha on 0..1.
    struct Color
    {
        double red = 0, green = 0, blue = 0, alpha = 0;
        bool operator==(const Color &o) const
        {
            return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
        }
    };
    static constexpr Color kTrialColor{54, 212, 145, 1};
    static constexpr Color kPaidColor{244, 148, 26, 1};

    explicit TRVTrialView(QWidget *parent = nullptr);
    Color color() const { return m_color; }
    /// Stores only; the badge shows it when next drawn.
    void setColor(const Color &c) { m_color = c; }
    /// The badge's outline in the view's (y-down) coordinates for a `size` view.
    static QPainterPath badgePath(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    Color m_color;
};

/// The account row (94 high).
class TRVAccountInfoCell : public TRVBaseTextFieldCellView
{
    Q_OBJECT
public:
    static constexpr int kHeight = 94;
    static constexpr int kBadgeWidthEnglish = 105;
    static constexpr int kBadgeWidthOther = 60;

    explicit TRVAccountInfoCell(QWidget *parent = nullptr);
    /// Fills the row from `user`; null: logs "setUserinfoDetail is nil" (error, tag 32) and
    /// changes nothing. The record is never written.
    void setUserinfoDetail(const std::shared_ptr<TRVUserInfo> &user);

    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *accountLabel() const { return m_accountLabel; }
    QLabel *timesLabel() const { return m_timesLabel; }
    QLabel *trialLabel() const { return m_trialLabel; }
    TRVTrialView *trialView() const { return m_trialView; }
    TRVAnswerButton *nameBtn() const { return m_nameBtn; }
    /// The "user_edit" image of a personal account (null otherwise).
    QLabel *editImage() const { return m_editImage; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QLabel *m_nameLabel = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLabel *m_timesLabel = nullptr;
    QLabel *m_trialLabel = nullptr;
    TRVTrialView *m_trialView = nullptr;
    TRVAnswerButton *m_nameBtn = nullptr;
    QLabel *m_editImage = nullptr;
};

/// An action row (40 high): a full-width button, a name field and an icon at the left.
class TRVNormalCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNormalH = 40;

    explicit TRVNormalCell(QWidget *parent = nullptr);
    TRVAnswerButton *cellButton() const { return m_cellButton; }
    QLabel *cellName() const { return m_cellName; }
    QLabel *iocn() const { return m_iocn; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    TRVAnswerButton *m_cellButton = nullptr;
    QLabel *m_cellName = nullptr;
    QLabel *m_iocn = nullptr;
};

class TRVAccountInfoController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = TRVAccountInfoCell::kHeight + 2 * TRVNormalCell::kNormalH;

    explicit TRVAccountInfoController(QWidget *parent = nullptr);
    ~TRVAccountInfoController() override;

    /// Stores the record and fills the account row with it.
    void setUserInfo(const std::shared_ptr<TRVUserInfo> &user);
    std::shared_ptr<TRVUserInfo> userInfo() const { return m_userInfo; }
    /// The opener's handler of the codes above.
    std::function<void(unsigned code)> click;

    TRVAccountInfoCell *mycell() const { return m_mycell; }
    TRVNormalCell *restPwdCell() const { return m_restPwdCell; }
    TRVNormalCell *quitCell() const { return m_quitCell; }

    void onChangeName() { choose(3); }
    void onRestPwdClick() { choose(1); }
    void onLogoutClick() { choose(0); }
    /// Reports `code`, then 2 (each only when `click` is set).
    void choose(unsigned code);

    /// Registers the rows with TRVNibViews (start-up; tests).
    static void registerNibViews();

private:
    TRVNormalCell *loadNormalCell(const char *titleKey, const char *image, int y, unsigned code);
    std::shared_ptr<TRVUserInfo> m_userInfo;
    TRVAccountInfoCell *m_mycell = nullptr;
    TRVNormalCell *m_restPwdCell = nullptr;
    TRVNormalCell *m_quitCell = nullptr;
};

namespace TRVAccountActions {
/// The sign-out confirmation, presented over `presenter` (untitled; "IsSureLogout"; "Cancle" and
/// "Confirm"). Confirm posts "Logout_Notification", signs out (logoutAndClearLogin) and deletes
/// the remembered keychain item. Returns the alert (owned by its presentation).
QWidget *onLogoutClick(QWidget *presenter);
}  // namespace TRVAccountActions
