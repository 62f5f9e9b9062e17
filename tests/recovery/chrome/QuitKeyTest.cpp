// Ctrl+Q on the pages does what their close button does, questions included.
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/QuitKey.h"

#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(QuitKey, WholeDiskPageAsksItsCloseQuestionInBothEditions)
{
    const struct
    {
        unsigned char edition;
        const char* question;
    } editions[] = {{32, "Do you want to close Zuderaz Photo Recovery ?"},
                    {16, "Do you want to close Zuderaz Data Recovery ?"}};
    for (const auto& e : editions) {
        SCOPED_TRACE(int(e.edition));
        WidgetTestState state;
        pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
        pApp.m_nEdition = e.edition;
        ScanPhysicalDisk page;
        for (const char* answer : {"NoButton", "YesButton"}) {
            QString asked;
            AnswerNextModal([&](QDialog* question) {
                for (const QTextEdit* edit : question->findChildren<QTextEdit*>())
                    asked += edit->toPlainText();
                question->findChild<QPushButton*>(QLatin1String(answer))->click();
            });
            PressQuitKey(&page);
            QApplication::processEvents();
            EXPECT_TRUE(asked.contains(QLatin1String(e.question))) << answer << ": " << asked.toStdString();
            EXPECT_EQ(page.isVisible(), QLatin1String(answer) == QLatin1String("NoButton")) << answer;
        }
    }
}

TEST(QuitKey, WhatToRecoverPageClosesAsItsCloseButtonDoes)
{
    for (unsigned char edition : {32, 16}) {
        SCOPED_TRACE(int(edition));
        WidgetTestState state;
        pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
        pApp.m_nEdition = edition;
        MainWindow page;
        PressQuitKey(&page);
        QApplication::processEvents();
        EXPECT_FALSE(page.isVisible());
    }
}
