#pragma once

#include <QString>
#include <QStringList>

struct tagWantedExt;

// The recover-type flags of a scan and the extension lists they stand for.
namespace RecoverOptions {

// Positions in GlobalApp::m_bRecoverType.
enum Flag { Everything = 0, Documents = 1, Spare = 2, Emails = 3, Photos = 4, Videos = 5, Audio = 6 };

const QStringList& DocumentTexts();
const QStringList& EmailTexts();
const QStringList& PhotoTexts();     // without the data edition's extra "DRW"
const QStringList& AudioTexts();
const QStringList& VideoTexts();

// A specific search keeps only the files whose extension is wanted.
bool SpecificSearchActive(const unsigned char (&flags)[7]);

// Whether the extension of a name is in the wanted list (never for no dot).
bool IsWanted(const QString& name, const tagWantedExt* head);

}  // namespace RecoverOptions
