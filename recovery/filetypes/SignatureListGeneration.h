#pragma once

// Counts the rebuilds of the signature indexes and of the list of signatures
// at other offsets (GlobalApp::CreateHeaderHash), so that what a carver
// derives from them can tell when it is out of date.
unsigned int SignatureListGeneration();
