#pragma once
// The subtitle pop-up list, 435 x 520: every subtitle row of the meeting (SubtitlesListView),
// a title, a merge button (runs mergeBlock, then stores isPop false; nothing without a block),
// a close button (the meeting record's isShowSubtitles false, then the window closes) and three
// notices by the meeting's subtitle switch and the row count: on (the list, or "Listening" while
// it is empty), off with rows (a 36-high banner above the list), off without rows (the
// not-turned-on notice). No window of the client opens it yet. Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;
class SubtitlesListView;

class SubtitlesPopView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 435;
    static constexpr int kHeight = 520;
    static constexpr int kStopHeight = 36;
    SubtitlesPopView();

    std::function<void()> mergeBlock;

    void mergeHandler();
    void closeHandler();
    void closeWindow();
    void onSubtitlesSwitchHandler(bool on);
    void onSubtitlesReceiveHandler();

    KQButton *stopLbl() const { return m_stopLbl; }
    KQButton *notOpenLbl() const { return m_notOpenLbl; }
    KQButton *emptyLbl() const { return m_emptyLbl; }
    KQButton *mergeBtn() const { return m_mergeBtn; }
    SubtitlesListView *tableView() const { return m_tableView; }

private:
    void setStopHeight(int h);

    KQLabel *m_titleLbl = nullptr;
    QWidget *m_line = nullptr;
    KQButton *m_stopLbl = nullptr;
    SubtitlesListView *m_tableView = nullptr;
    KQButton *m_closeBtn = nullptr;
    KQButton *m_mergeBtn = nullptr;
    KQButton *m_notOpenLbl = nullptr;
    KQButton *m_emptyLbl = nullptr;
};
