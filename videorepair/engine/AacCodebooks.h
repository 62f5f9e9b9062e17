#pragma once
// The Huffman codebooks of AAC as binary trees: from node 0, bit b leads to
// nodes[n][b]; a negative entry -(i + 1) is the codeword of index i, 0 a bit
// string no codeword begins with.
#include <QVector>
#include <array>

struct AacCodebook {
    QVector<std::array<int, 2>> nodes;
};

// Scalefactor differences: index 60 is a difference of 0.
const AacCodebook& aacScalefactorCodebook();
// The spectral codebooks 1 to 11.
const AacCodebook& aacSpectralCodebook(int number);
