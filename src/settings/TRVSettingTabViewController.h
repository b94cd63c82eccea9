#pragma once
// The drop-down menu of the main window's settings button: seven text entries in a 105 x 230
// column (wider when a title needs it), with the update badge on "CheckUpdate". The menu does nothing by itself: a click posts
// "close_setingView" (nobody observes it) and hands the entry's own index and the clicked button
// to `onClick`; the owner maps the index. The index belongs to the entry, not to its place:
// "Feedback" (fourth from the top) passes 4, "FAQ" (fifth) passes 3. The badge is hidden at
// creation; only the owner shows it. Main thread only.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TRVAnswerButton;

class TRVSettingTabViewController : public QWidget
{
    Q_OBJECT
public:
    /// The design's width; a title wider than it allows widens the menu.
    static constexpr int kWidth = 105;
    /// Room kept on each side of the widest title.
    static constexpr int kTitleMargin = 14;
    static constexpr int kHeight = 230;
    static constexpr int kRowHeight = 31;
    static constexpr int kRows = 7;
    static constexpr char kCloseNotification[] = "close_setingView";

    explicit TRVSettingTabViewController(QWidget *parent = nullptr);

    /// The update row's new-version marker (hidden until the owner shows it).
    QLabel *updateImage() const { return m_updateImage; }
    /// The entry that passes `index` to onClick (null outside 0..6).
    QPushButton *row(int index) const;
    /// The entry container.
    QWidget *subView() const { return m_subView; }
    /// Set by the owner; may be empty.
    std::function<void(int index, QPushButton *button)> onClick;

    /// Posts "close_setingView" (no object, no user information).
    static void sendNotifi();

    /// One entry: its title key, the index it passes and its top offset in subView.
    struct Entry
    {
        const char *key;
        int index;
        int top;
    };
    static const Entry kEntries[kRows];

private:
    void entryClicked(int index, QPushButton *button);

    QWidget *m_subView = nullptr;
    QLabel *m_updateImage = nullptr;
    QPushButton *m_byIndex[kRows] = {};
};
