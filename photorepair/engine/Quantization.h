#pragma once

class ZuderazTalwickApp;
struct QuantGroup;

// Chooses stored quantisation tables for the DQT segment being rebuilt: the
// slots are made consistent with the segment's shape, then the family picked
// by the first value of slot 1 is asked for the longest agreeing prefix.
class Quantization
{
public:
    Quantization() = default;
    virtual ~Quantization() = default;

    // Returns m_DqtSegment1/2/3 by shape when a table was chosen (and clears
    // bStandardQuantTables), else &m_cNotFound.
    unsigned char* Quantization_table(ZuderazTalwickApp& app);
};

// The five families of stored tables. standardQ_table(n) compares the first
// n values (1..25) of the slots with the family's tables.
class Quantization_StandardTables
{
public:
    virtual ~Quantization_StandardTables() = default;
    unsigned char* standardQ_table(ZuderazTalwickApp& app, int n);
};

class Quantization_standard_02
{
public:
    virtual ~Quantization_standard_02() = default;
    unsigned char* standardQ_table(ZuderazTalwickApp& app, int n);
};

class Quantization_standard_3_4_5
{
public:
    virtual ~Quantization_standard_3_4_5() = default;
    unsigned char* standardQ_table(ZuderazTalwickApp& app, int n);
};

class Quantization_standard_6_8_9_10_12
{
public:
    virtual ~Quantization_standard_6_8_9_10_12() = default;
    unsigned char* standardQ_table(ZuderazTalwickApp& app, int n);
};

class Quantization_standard_15_21_50_others
{
public:
    virtual ~Quantization_standard_15_21_50_others() = default;
    unsigned char* standardQ_table(ZuderazTalwickApp& app, int n);
};

namespace QuantFamily {
// The lookup every family runs over one of its groups (null: not found).
unsigned char* Lookup(ZuderazTalwickApp& app, const QuantGroup* group, int n);
} // namespace QuantFamily
