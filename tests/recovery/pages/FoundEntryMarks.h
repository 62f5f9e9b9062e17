#pragma once

class ScanResults;

// Every entry the scan listed marked, as the root's box marks it, and
// Recover on; the number of files marked.
unsigned long long MarkEveryFoundEntry(ScanResults* results);
