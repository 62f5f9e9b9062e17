#pragma once

// The processor family in the numbering the programs test: 1 68k, 2 PowerPC,
// 10 Intel. False when the family has no such number (the caller then keeps
// its default).
bool QuerySystemArchitecture(int& answer);
