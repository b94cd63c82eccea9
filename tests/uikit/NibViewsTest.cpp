/*
 * Tests a registry that maps a class name to a factory, through which fetchNibView builds views.
 * The first test registers three names, one by type and two with lambdas, then checks what each
 * lookup returns, including a factory that returns null and names that were never registered. It
 * also checks that a typed fetch casts its result. The second test checks that a later
 * registration wins, that an empty factory is ignored and that Singletons::resetAll clears every
 * registration.
 */
#include "TestSupport.h"

#include "platform/Singletons.h"
#include "uikit/TRVNibViews.h"
#include "uikit/TRVSuperView.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

TEST(NibViewsTest, FetchBuildsANewViewFromTheFactoryRegisteredUnderTheClassName)
{
    // Registering by type makes the view fetchable as "TRVSuperView", the first case's name and
    // class.
    TRVNibViews::registerView<TRVSuperView>();
    // The name need not match the built class: this factory returns a QLabel, so the fetched
    // object reports "QLabel".
    TRVNibViews::registerView(QStringLiteral("TRVAboutView"), [] {
        auto *l = new QLabel(QStringLiteral("About"));
        l->setObjectName(QStringLiteral("about"));
        return l;
    });
    // A factory may return null; fetching that name then gives null, the same as a name never
    // registered.
    TRVNibViews::registerView(QStringLiteral("TRVEmptyNib"), [] { return static_cast<QWidget *>(nullptr); });

    struct Case
    {
        const char *className;
        const char *expectedClass;  // null: nothing comes back
    };
    const Case cases[] = {
        {"TRVSuperView", "TRVSuperView"},
        {"TRVAboutView", "QLabel"},
        {"TRVEmptyNib", nullptr},  // the nib holds no view
        {"TRVMissingView", nullptr},  // no nib of that name
        {"", nullptr},
        {"trvsuperview", nullptr},  // names are exact
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // Each name is fetched twice so the two results can be compared. Fetched views have no
        // parent, so unique_ptr can own and delete them.
        std::unique_ptr<QWidget> first(TRVNibViews::fetchNibView(QString::fromLatin1(c.className)));
        std::unique_ptr<QWidget> second(TRVNibViews::fetchNibView(QString::fromLatin1(c.className)));
        if (!c.expectedClass) {
            EXPECT_EQ(first, nullptr);
            continue;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->metaObject()->className(), c.expectedClass);
        EXPECT_EQ(first->parentWidget(), nullptr);
        EXPECT_NE(first.get(), second.get());  // each fetch builds its own view
    }
    std::unique_ptr<QWidget> typed(TRVNibViews::fetchNibView<TRVSuperView>());
    EXPECT_NE(qobject_cast<TRVSuperView *>(typed.get()), nullptr);
}

TEST(NibViewsTest, ARegistrationReplacesTheEarlierOneAndAResetForgetsThemAll)
{
    // Of the three registrations, only the second takes effect: it replaces the first, and the
    // empty one after it changes nothing.
    TRVNibViews::registerView(QStringLiteral("TRVAboutView"), [] { return new QLabel(QStringLiteral("old")); });
    TRVNibViews::registerView(QStringLiteral("TRVAboutView"), [] { return new QLabel(QStringLiteral("new")); });
    TRVNibViews::registerView(QStringLiteral("TRVAboutView"), {});  // an empty factory is ignored
    std::unique_ptr<QWidget> v(TRVNibViews::fetchNibView(QStringLiteral("TRVAboutView")));
    ASSERT_NE(qobject_cast<QLabel *>(v.get()), nullptr);
    EXPECT_EQ(static_cast<QLabel *>(v.get())->text(), QStringLiteral("new"));

    // The reset clears the registration itself, not just the views already built.
    Singletons::resetAll();
    EXPECT_FALSE(TRVNibViews::isRegistered(QStringLiteral("TRVAboutView")));
    EXPECT_EQ(TRVNibViews::fetchNibView(QStringLiteral("TRVAboutView")), nullptr);
}
