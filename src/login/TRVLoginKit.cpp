/*
 * Registers each sign-in row class, the custom hub, the alert page and the first page with
 * TRVNibViews, so that a page can later build any of them from its class name. Run it at start-up,
 * before any page fetches one of these views.
 */
#include "login/TRVLoginKit.h"

#include "login/TRVAlterViewController.h"
#include "login/TRVCustomHub.h"
#include "login/TRVFirstViewController.h"
#include "login/TRVSignInOptionRows.h"
#include "login/TRVSignInRows.h"
#include "uikit/TRVNibViews.h"

void TRVLoginKit::registerNibViews()
{
    TRVNibViews::registerView<TRVBaseTextFieldCellView>();
    TRVNibViews::registerView<TRVPhoneTextField>();
    TRVNibViews::registerView<TRVTextFieldCellView>();
    TRVNibViews::registerView<TRVPwdCellView>();
    TRVNibViews::registerView<TRVNewPwdCellView>();
    TRVNibViews::registerView<TRVVcodeCellView>();
    TRVNibViews::registerView<TRVAutoLoginCellView>();
    TRVNibViews::registerView<TRVRegisterAgreementCell>();
    TRVNibViews::registerView<TRVCommitCellView>();
    TRVNibViews::registerView<TRVCustomHub>();
    TRVNibViews::registerView<TRVAlterViewController>();
    TRVNibViews::registerView<TRVFirstViewController>();
}
