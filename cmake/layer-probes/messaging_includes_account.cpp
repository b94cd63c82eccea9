// Must not compile: messaging reaching up into the account dialogs.
#include "account/AuthenticationQRCodeView.h"
