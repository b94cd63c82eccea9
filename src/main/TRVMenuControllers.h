#pragma once
// The two menus of the main window's top bar, as the main view uses them: the account panel
// (account/TRVAccountInfoController.h: codes 0 sign out, 1 change password, 2 dismissed itself,
// 3 rename) and the settings menu (settings/TRVSettingTabViewController.h: rows 0..6 and the
// update row's new-version marker).

#include "account/TRVAccountInfoController.h"
#include "settings/TRVSettingTabViewController.h"
