#pragma once
// Start-up wiring of the sign-in kit: the rows the sign-in pages once loaded from files named
// after their classes are registered as code-built views (TRVNibViews), so a page gets a new row
// with TRVNibViews::fetchNibView("TRVPhoneTextField") and so on.

class TRVLoginKit
{
public:
    /// Registers every sign-in row and view under its class name. Main thread; idempotent.
    static void registerNibViews();
};
