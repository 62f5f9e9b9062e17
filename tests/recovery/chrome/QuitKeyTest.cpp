// Ctrl+Q on a page does what its close button does.
#include "recovery/pages/MainWindow.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/QuitKey.h"


#include <gtest/gtest.h>

TEST(QuitKey, WhatToRecoverPageClosesAsItsCloseButtonDoes)
{
    for (unsigned char edition : {16, 32}) {
        SCOPED_TRACE(int(edition));
        WidgetTestState state;
        pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
        // Set before the page is made, so that the page is built under this edition.
        pApp.m_nEdition = edition;
        MainWindow page;
        PressQuitKey(&page);
        // Lets work queued by the key press run before visibility is read.
        QApplication::processEvents();
        EXPECT_FALSE(page.isVisible());
    }
}
