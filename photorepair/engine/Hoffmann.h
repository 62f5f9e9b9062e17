#pragma once

class ZuderazTalwickApp;

// Recognises a damaged DHT segment among the stored Huffman table sets.
class Hoffmann
{
public:
    Hoffmann() = default;
    virtual ~Hoffmann() = default;

    // `segment`: the segment's leading bytes from its marker (29 are read;
    // the buffer holds at least that many). `length`: its length field.
    // The chosen set goes to m_DhtSegment and its size to m_DhtSegmentLength
    // (0 when none matched). Returns m_DhtSegment or &m_cNotFound.
    unsigned char* Hoffmann_table(ZuderazTalwickApp& app, const unsigned char* segment, int length);
};
