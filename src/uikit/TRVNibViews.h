#pragma once
// Views that the Objective-C client loaded from a nib named after a class are built in code here.
// Each such view registers a factory under its class name at start-up; fetchNibView(className)
// builds a new one (the form of the utility facade's fetchNibView:, which core cannot offer since
// it has no widgets).
//
//     TRVNibViews::registerView<TRVProgressHubView>();                    // new TRVProgressHubView
//     TRVNibViews::registerView("TRVAboutView", [] { return buildAbout(); });
//     QWidget *v = TRVNibViews::fetchNibView("TRVAboutView");              // caller owns it
//
// Main thread only. The registry is process-wide state (a SingletonHolder; tests start empty).

#include <QString>
#include <QWidget>

#include <functional>

class TRVNibViews
{
public:
    /// Builds a new, parentless view or window; may return null ("the nib holds no view").
    using Factory = std::function<QWidget *()>;

    /// Registers (or replaces) the factory for `className`. An empty name or factory is ignored.
    static void registerView(const QString &className, Factory factory);
    /// Registers `new T` under T's class name.
    template <typename T>
    static void registerView()
    {
        registerView(QString::fromLatin1(T::staticMetaObject.className()), [] { return new T; });
    }
    static bool isRegistered(const QString &className);

    /// A new view from the factory registered under `className`, owned by the caller; null when
    /// none is registered (the nib is missing) or the factory builds nothing.
    static QWidget *fetchNibView(const QString &className);
    template <typename T>
    static QWidget *fetchNibView()
    {
        return fetchNibView(QString::fromLatin1(T::staticMetaObject.className()));
    }
};
