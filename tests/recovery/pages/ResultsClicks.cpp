#include "tests/recovery/pages/ResultsClicks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

bool ResultsSettled(ScanResults* results)
{
    return WaitFor([results] {
        return results->RecoverButton->isEnabled() && !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading
               && !pApp.m_bMarkingChildren && !pApp.m_bThreadBusy;
    }, 30000);
}

void RecoverInto(ScanResults* results, const QString& into, Person& person)
{
    QDir().mkpath(into);
    person.destination = into;
    person.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&person] { return person.finished; }, 180000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    QTest::qWait(50);
}

void ClickBack(ScanResults* results, bool yes)
{
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<ExtendedMessageDlg*>(dialog) != nullptr; },
                         [yes](QDialog* dialog) {
                             auto* question = static_cast<ExtendedMessageDlg*>(dialog);
                             (yes ? question->YesButton : question->NoButton)->click();
                         });
    results->m_btnBack->click();
}
