/*
 * Implements the SDK view classes and the free helpers around them. One process-wide Hooks record
 * is read at every call: each title, action, insertion, text and window-show operation consults it
 * before doing its own work, so an operation made before setHooks runs without hooks. SDK views
 * are recognised by the "VexoSDKUI::" prefix that moc puts in their meta-object class names. Texts
 * come from a table keyed by the client's string keys, in the main bundle's table language.
 * Buttons paint themselves and route clicks through sendAction to an ActionTarget, and windows
 * place themselves on their first showing and raise again once exposed.
 */
#include "platform/sdk/VexoSDKViews.h"

#include "platform/Bundle.h"
#include "platform/Singletons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace VexoSDKUI {

namespace {
// The single Hooks instance; hooks() hands out a reference to it, so a member assigned later is
// seen by the next call that reads it.
SingletonHolder<Hooks> g_hooks;
// The prefix of every SDK view's moc class name; sizeof counts the terminating zero, which
// sdkClassName subtracts.
const char kNamespacePrefix[] = "VexoSDKUI::";

// One row of kTexts: the lookup key and its text in English, simplified Chinese and traditional
// Chinese, all UTF-8.
struct Texts
{
    const char *key;
    const char *en;
    const char *zhCN;
    const char *zhTW;
};

// The SDK's own texts. The client compares several of them with its own string table (the keys
// are the client's keys), so the client's tables must carry the same texts.
const Texts kTexts[] = {
    {"End Meeting", "End Meeting", "结束会议", "結束會議"},
    {"End", "End", "结束", "結束"},
    {"Leave Meeting", "Leave Meeting", "离开会议", "離開會議"},
    {"Leave", "Leave", "离开", "離開"},
    {"Participants", "Participants", "参会者", "參與者"},
    {"MeetingControl", "Meeting Control", "会议控制", "會議控制"},
    {"Your internet connection is unstable", "Your internet connection is unstable", "您的网络连接不稳定",
     "您的網路連線不穩定"},
    {"Participant ID", "Participant ID", "参会者ID", "參與者ID"},
    {"LN_Optimize_Screen_Share_123974", "Optimize for video clip", "针对视频剪辑进行优化", "針對影片剪輯最佳化"},
    {"LN_Msg_Learn_More_33477", "Learn More", "了解更多", "了解更多"},
    {"Custom Live Streaming Service ", "Custom Live Streaming Service ", "定制直播流服务 ", "自訂即時串流服務 "},
    {"Live on Custom Live Streaming Service", "Live on Custom Live Streaming Service", "直播 定制直播流服务",
     "直播 自訂即時串流服務"},
    {"Mute", "Mute", "静音", "靜音"},
    {"Unmute", "Unmute", "解除静音", "解除靜音"},
    {"Start Video", "Start Video", "开启视频", "開啟視訊"},
    {"Stop Video", "Stop Video", "停止视频", "停止視訊"},
    {"Share Screen", "Share Screen", "共享屏幕", "共享螢幕"},
    {"Stop Share", "Stop Share", "停止共享", "停止共享"},
    {"Invite", "Invite", "邀请", "邀請"},
    {"Record", "Record", "录制", "錄製"},
    {"Stop Recording", "Stop Recording", "停止录制", "停止錄製"},
    {"More", "More", "更多", "更多"},
    {"Captions", "Captions", "字幕", "字幕"},
    {"Breakout Rooms", "Breakout Rooms", "分组讨论", "分組討論"},
    {"Summary", "Summary", "会议纪要", "會議紀要"},
    {"Meeting ID", "Meeting ID", "会议号", "會議號"},
    {"Host", "Host", "主持人", "主持人"},
    {"Passcode", "Passcode", "密码", "密碼"},
    {"Invite Link", "Invite Link", "邀请链接", "邀請連結"},
    {"Cancel", "Cancel", "取消", "取消"},
    {"Mute All", "Mute All", "全体静音", "全體靜音"},
    {"Unmute All", "Unmute All", "解除全体静音", "解除全體靜音"},
    {"Lock Meeting", "Lock Meeting", "锁定会议", "鎖定會議"},
    {"Unlock Meeting", "Unlock Meeting", "解锁会议", "解鎖會議"},
    {"Ask me to confirm when I leave a meeting", "Ask me to confirm when I leave a meeting", "离开会议时提示我确认",
     "離開會議時提示我確認"},
    {"Mute my microphone when joining a meeting", "Mute my microphone when joining a meeting", "入会时将我的麦克风静音",
     "入會時將我的麥克風靜音"},
    {"Join audio by computer when joining a meeting", "Join audio by computer when joining a meeting",
     "入会时自动加入电脑音频", "入會時自動加入電腦音訊"},
    {"Turn off my video when joining a meeting", "Turn off my video when joining a meeting", "入会时关闭我的视频",
     "入會時關閉我的視訊"},
    {"Recordings are saved in:", "Recordings are saved in:", "录制文件保存在：", "錄製檔案儲存在："},
    {"Good", "Good", "良好", "良好"},
    {"Normal", "Normal", "一般", "一般"},
    {"Poor", "Poor", "较差", "較差"},
    {"Unknown", "Unknown", "未知", "未知"},
    {"Meeting Information", "Meeting Information", "会议信息", "會議資訊"},
    {"Settings", "Settings", "设置", "設定"},
    // The settings section and the in-meeting mark: one English word, two meanings elsewhere.
    {"Recording", "Recording", "录制", "錄製"},
    {"Recording in progress", "Recording", "录制中", "錄製中"},
    {"Only the host, or a participant the host allows, can record this meeting",
     "Only the host, or a participant the host allows, can record this meeting", "只有主持人或经主持人允许的参会者可以录制本会议",
     "只有主持人或經主持人允許的參與者可以錄製本會議"},
    {"is sharing", "is sharing", "正在共享", "正在共享"},
    {"(Host)", "(Host)", "(主持人)", "(主持人)"},
    {"(Co-host)", "(Co-host)", "(联席主持人)", "(聯席主持人)"},
    {"(Me)", "(Me)", "(我)", "(我)"},
    {"Waiting Room", "Waiting Room", "等候室", "等候室"},
    {"Copy Invite Link", "Copy Invite Link", "复制邀请链接", "複製邀請連結"},
    {"General", "General", "常规", "一般"},
    {"Audio", "Audio", "音频", "音訊"},
    {"Video", "Video", "视频", "視訊"},
    {"Virtual Background", "Virtual Background", "虚拟背景", "虛擬背景"},
    {"Statistics", "Statistics", "统计信息", "統計資訊"},
    {"Feedback", "Feedback", "反馈", "意見回饋"},
    {"Accessibility", "Accessibility", "辅助功能", "協助工具"},
    {"Keyboard Shortcuts", "Keyboard Shortcuts", "键盘快捷键", "鍵盤快速鍵"},
    {"Share", "Share", "共享", "共享"},
};
}  // namespace

Hooks &hooks() { return g_hooks.get(); }
// Copies the whole record, so a member the caller left empty also clears the hook that was there
// before.
void setHooks(const Hooks &h) { g_hooks.get() = h; }

// Only the most derived class counts: a client subclass of an SDK view gives an empty string,
// unlike isKindOfSDKClass.
QString sdkClassName(const QObject *object)
{
    if (!object)
        return QString();
    const QString name = QString::fromLatin1(object->metaObject()->className());
    if (!name.startsWith(QLatin1String(kNamespacePrefix)))
        return QString();
    // sizeof is 12 for the 11-character prefix, so mid(11) turns "VexoSDKUI::KQButton" into
    // "KQButton".
    return name.mid(int(sizeof kNamespacePrefix) - 1);
}

// Walks the whole superclass chain, so a KQButton is also a kind of "Button", and a client
// subclass of an SDK view still matches.
bool isKindOfSDKClass(const QObject *object, const char *name)
{
    if (!object)
        return false;
    // QByteArray compared with const char* compares the text, not the pointer.
    const QByteArray want = QByteArray(kNamespacePrefix) + name;
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass())
        if (want == mo->className())
            return true;
    return false;
}

void addSubview(QWidget *parent, QWidget *child)
{
    if (!parent || !child)
        return;
    // The hook runs before reparenting, so it sees the child not yet inside the parent and may
    // hide it.
    if (hooks().addSubview)
        hooks().addSubview(parent, child);
    // Qt sets WA_WState_ExplicitShowHide once show() or hide() was called on the widget, so only
    // an explicit hide keeps the child hidden; setParent makes the widget invisible, which is why
    // every other child needs the show() below.
    const bool keepHidden = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
    child->setParent(parent);
    if (!keepHidden)
        child->show();
}

QString text(const QString &key)
{
    // Built once on the first call. A later row with the same key would replace an earlier one in
    // the hash.
    static const QHash<QString, const Texts *> table = [] {
        QHash<QString, const Texts *> t;
        for (const Texts &e : kTexts)
            t.insert(QString::fromUtf8(e.key), &e);
        return t;
    }();
    const Texts *e = table.value(key);
    // An unknown key comes back unchanged, so a caller always gets a displayable string.
    if (!e)
        return key;
    // Read at each call, so a change of table language takes effect without rebuilding the table;
    // any language other than zh_CN or zh_TW gets the English text.
    const QString lang = Bundle::mainBundle().tableLanguage();
    if (lang == QLatin1String("zh_CN"))
        return QString::fromUtf8(e->zhCN);
    if (lang == QLatin1String("zh_TW"))
        return QString::fromUtf8(e->zhTW);
    return QString::fromUtf8(e->en);
}

void placeView(QWidget *view, const QRect &frame)
{
    if (!view)
        return;
    // "vexoPlaced" marks a view that got a frame before; a never-placed view takes its first frame
    // even while it is still zero-sized.
    const bool placed = view->property("vexoPlaced").toBool();
    // For example, after emptyFrame a later placeView(view, QRect(10, 10, 80, 30)) sees the flag
    // and width 0 and returns. A zero-width frame given here also counts as emptied from then on.
    if (placed && (view->width() == 0 || view->height() == 0))
        return;  // emptied by someone else: stays empty
    view->setGeometry(frame);
    view->setProperty("vexoPlaced", true);
}

void emptyFrame(QWidget *view)
{
    if (!view)
        return;
    view->setGeometry(QRect());
    // Setting the flag here lets the emptying hold even when it comes before the view's first
    // placeView.
    view->setProperty("vexoPlaced", true);
}

// ---- View ----
View::View(QWidget *parent) : QWidget(parent) {}

// ---- Button ----
Button::Button(QWidget *parent) : QPushButton(parent)
{
    // Clicks go through sendAction with the stored action and target; m_target is a QPointer, so a
    // deleted target arrives as null and the send returns false.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { sendAction(m_action, m_target); });
}

void Button::setTitle(const QString &title)
{
    QString t = title;
    // The hook's return value replaces the title, so the hook can change what is shown.
    if (hooks().buttonSetTitle)
        t = hooks().buttonSetTitle(this, title);
    setText(t);
}

bool Button::sendAction(const QString &action, QObject *target)
{
    if (action.isEmpty())
        return false;
    // A hook answering false swallows the action before the target sees it.
    if (hooks().buttonSendAction && !hooks().buttonSendAction(this, action, target))
        return false;
    // A cross-cast from QObject to ActionTarget: the target must inherit both; a null target or
    // one that does not implement ActionTarget gives false.
    if (auto *t = dynamic_cast<ActionTarget *>(target))
        return t->performAction(action, this);
    return false;
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The danger property wins over the checked, pressed or selected state, which in turn wins
    // over the plain background.
    const QColor bg = property("vexoDanger").toBool() ? QColor(0xE0, 0x3E, 0x3E)
                      : isChecked() || isDown() || property("vexoSelected").toBool() ? QColor(0x4A, 0x4D, 0x55)
                                                       : QColor(0x32, 0x34, 0x39);
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge of the 6 px rounded rectangle inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(path, bg);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    QString label = text();
    // Nothing else draws a check indicator, so checkable buttons show their state as a text
    // prefix.
    if (isCheckable())
        label = (isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + label;
    // 4 px side margins; long labels wrap instead of being clipped at the sides.
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, label);
}

KQCheckButton::KQCheckButton(QWidget *parent) : Button(parent) { setCheckable(true); }

// ---- TextField ----
TextField::TextField(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TextField::setStringValue(const QString &value)
{
    // The hook is only told; unlike the title hooks it cannot change the text that is set.
    if (hooks().textFieldSetStringValue)
        hooks().textFieldSetStringValue(this, value);
    setText(value);
}

// ---- Window ----
Window::Window(QWidget *parent) : QWidget(parent, Qt::Window) {}

void Window::setTitle(const QString &title)
{
    QString t = title;
    // As for buttons, the hook's result is the title that is set.
    if (hooks().windowSetTitle)
        t = hooks().windowSetTitle(this, title);
    setWindowTitle(t);
}

void Window::makeKeyAndOrderFront()
{
    if (hooks().windowWillShow)
        hooks().windowWillShow(this);
    // The flag is set before placing, so the placement is tried once, also when placeInsideScreen
    // finds no screen.
    if (!m_placedOnScreen) {
        m_placedOnScreen = true;
        placeInsideScreen();
    }
    // Clears only the minimised bit, keeping a maximised or full-screen state.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    const bool wasShown = isVisible();
    show();
    raise();
    activateWindow();
    // windowHandle() exists after show(); the second raise is armed only for a window that was
    // hidden before this call.
    if (!wasShown && windowHandle()) {
        m_frontOnExpose = true;
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // Only an expose that leaves the window exposed counts, and the flag makes it happen once per
    // arming.
    if (event->type() == QEvent::Expose && m_frontOnExpose && watched == windowHandle() && windowHandle()->isExposed()) {
        // On the screen now, in the window manager's hands: the raise and the activation count.
        m_frontOnExpose = false;
        raise();
        activateWindow();
    }
    // The event is passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

void Window::placeInsideScreen()
{
    // The screen of the window the user works in (else the primary one), less panels and docks.
    QWidget *active = QApplication::activeWindow();
    // When this window is itself the active one, the primary screen is used.
    QScreen *screen = active && active != this ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for a window manager's frame, which is not known before the first showing.
    constexpr int kFrameW = 16, kFrameH = 48;
    // For example, a 1920x1040 available area gives 1904x992 of room; a 2000x1200 window shrinks
    // to that, while expandedTo lets the minimum size win over the room.
    const QSize room(std::max(1, area.width() - kFrameW), std::max(1, area.height() - kFrameH));
    const QSize size = this->size().boundedTo(room).expandedTo(minimumSize());
    resize(size);
    // Qt sets WA_Moved after an explicit move, and that position is kept.
    if (testAttribute(Qt::WA_Moved))
        return;  // placed by its opener
    const QSize outer(size.width() + kFrameW, size.height() + kFrameH);
    // Centres the framed size: an 800x600 window in a 1920x1040 area at the origin is 816x648 with
    // its frame and goes to (552, 196); a window larger than the area goes to its top-left corner.
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2), area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

}  // namespace VexoSDKUI
