#pragma once
// The rename dialog (370 x 226): the title, a rounded name field (letters, digits and the CJK
// ideographs U+4E00..U+9FA5, at most 20 user-perceived characters, by TRVInputFilter), the naming
// rule, a red error line, "Save" (enabled while the name is not empty), "Cancel" and the close
// box. Save hands the name to the save block and leaves the dialog open (its owner closes it
// once the service took the name); Cancel and the close box close its window, which the owner
// keeps, so reopening shows the same text and error. The error line shows the "errorStr" of an
// "errorLblNotification" addressed to this dialog ("dialog": "ChangeNameView"; TRVDialog).
// Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;
class QLineEdit;

class ChangeNameView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 226;
    static constexpr int kNameTag = 102;
    static constexpr int kMaxCharacters = 20;
    static constexpr const char *kDialogName = "ChangeNameView";

    ChangeNameView();
    ~ChangeNameView() override;

    void setSaveBlock(std::function<void(const QString &name)> block) { m_saveBlock = std::move(block); }
    const std::function<void(const QString &)> &saveBlock() const { return m_saveBlock; }
    QLineEdit *nameTf() const { return m_nameTf; }
    QWidget *textFieldBg() const { return m_textFieldBg; }
    KQLabel *titleLabel() const { return m_title; }
    KQLabel *tipsLbl() const { return m_tipsLbl; }
    KQButton *ensureButton() const { return m_save; }
    KQButton *cancelButton() const { return m_cancel; }
    KQButton *closeButton() const { return m_close; }
    KQLabel *errorLbl() const { return m_errorLbl; }
    void closeWindow();

    /// The class test of the name filter: ASCII letters, digits, U+4E00..U+9FA5.
    static bool acceptsNameCharacter(char32_t c);

private:
    void saveHandler();
    std::function<void(const QString &)> m_saveBlock;
    KQLabel *m_title = nullptr;
    QWidget *m_textFieldBg = nullptr;
    QLineEdit *m_nameTf = nullptr;
    KQLabel *m_tipsLbl = nullptr;
    KQLabel *m_errorLbl = nullptr;
    KQButton *m_save = nullptr;
    KQButton *m_cancel = nullptr;
    KQButton *m_close = nullptr;
};
