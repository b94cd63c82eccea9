/*
 * Wraps a QMessageBox in chainable setters, each of which does nothing once the box is gone. Added
 * buttons are numbered in the order they are added, and that list is kept as a property on the box
 * itself. cl_RunModal turns the clicked button into the "alertCode" text property, and onClick
 * reads it back as a number.
 */
#include "uikit/TRVAlertChain.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {
const char kAlertCode[] = "alertCode";
const char kButtonsAdded[] = "trv_alertButtons";
}  // namespace

TRVAlertChain TRVAlertChain::newAlter() { return TRVAlertChain(new QMessageBox); }

TRVAlertChain &TRVAlertChain::cl_MessageText(const QString &text)
{
    if (m_box)
        m_box->setText(text);
    return *this;
}

TRVAlertChain &TRVAlertChain::cl_InformativeText(const QString &text)
{
    if (m_box)
        m_box->setInformativeText(text);
    return *this;
}

TRVAlertChain &TRVAlertChain::cl_AddButtonWithTitle(const QString &title)
{
    if (!m_box)
        return *this;
    // The response depends only on the count kept in the trv_alertButtons property, not on the
    // box's own button list: the third button added gets 1000 + 2 = 1002.
    QAbstractButton *b = m_box->addButton(title, QMessageBox::ActionRole);
    // The order of adding gives the response: 1000 + index.
    QVariantList added = m_box->property(kButtonsAdded).toList();
    b->setProperty("trv_response", kFirstButtonReturn + added.size());
    added << QVariant::fromValue<QObject *>(b);
    m_box->setProperty(kButtonsAdded, added);
    return *this;
}

TRVAlertChain &TRVAlertChain::cl_Icon(const QPixmap &icon)
{
    if (m_box)
        m_box->setIconPixmap(icon);
    return *this;
}

TRVAlertChain &TRVAlertChain::cl_AlertStyle(quint64 style)
{
    if (!m_box)
        return *this;
    // Because the switch is unsigned, any value above 2 leaves the icon as it was.
    switch (style) {
    case 0: m_box->setIcon(QMessageBox::Warning); break;
    case 1: m_box->setIcon(QMessageBox::Information); break;
    case 2: m_box->setIcon(QMessageBox::Critical); break;
    default: break;
    }
    return *this;
}

TRVAlertChain &TRVAlertChain::cl_RunModal()
{
    if (!m_box)
        return *this;
    // With no button added the platform alert shows one (OK), the first button.
    if (m_box->property(kButtonsAdded).toList().isEmpty())
        cl_AddButtonWithTitle(QMessageBox::tr("OK"));
    // exec blocks in a nested event loop until a button click or the window's close ends it.
    m_box->exec();
    qint64 response = 0;
    if (QAbstractButton *clicked = m_box->clickedButton())
        response = clicked->property("trv_response").toLongLong();
    else
        response = kFirstButtonReturn;  // closed without a button: the default (first) button
    // The code is stored as decimal text on the box, so another chain on the same box reads the
    // same code.
    setAlertCode(QString::number(response));
    return *this;
}

TRVAlertChain &TRVAlertChain::onClick(const std::function<void(qint64)> &block)
{
    // Before any run the stored text is empty, so the block receives 0.
    if (block)
        block(alertCode().toLongLong());
    return *this;
}

// Returns empty text once the box is deleted, because the box is held only through a weak pointer.
QString TRVAlertChain::alertCode() const { return m_box ? m_box->property(kAlertCode).toString() : QString(); }

void TRVAlertChain::setAlertCode(const QString &code)
{
    if (m_box)
        m_box->setProperty(kAlertCode, code);
}
