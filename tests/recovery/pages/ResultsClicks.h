#pragma once

#include <QString>

class ScanResults;
struct Person;

// The results window after a scan or a save once it has settled: Recover
// open to a click, nothing being shown, marked or scanned any more.
bool ResultsSettled(ScanResults* results);

// Recover with what is marked into `into` (made first); `person` answers the
// save's questions and notes what they showed. Waits for the end notice and
// the saving thread's end.
void RecoverInto(ScanResults* results, const QString& into, Person& person);

// Back from the results, answering the question whether to keep the scan
// with Yes or No.
void ClickBack(ScanResults* results, bool yes);
