#include "videorepair/engine/AccessUnits.h"

int nalLengthSize(const QByteArray& stsd)
{
    // avcC: version, profile, compatibility, level, then 6 reserved bits
    // and lengthSizeMinusOne. hvcC: the same two bits end its 22nd byte.
    struct Config {
        const char* type;
        int sizeByte; // after the type
    };
    for (const Config& config : {Config{"avcC", 4}, Config{"hvcC", 21}}) {
        const int at = stsd.indexOf(config.type);
        if (at < 0 || at + 4 + config.sizeByte >= stsd.size())
            continue;
        const int size = (quint8(stsd.at(at + 4 + config.sizeByte)) & 3) + 1;
        if (size != 3)
            return size;
    }
    return 4;
}

namespace {

int avcType(const unsigned char* h)
{
    return h[0] & 0x1F;
}

int hevcType(const unsigned char* h)
{
    return (h[0] >> 1) & 0x3F;
}

} // namespace

bool isNalUnitHeader(NalCodec codec, const unsigned char* h)
{
    if (h[0] & 0x80)
        return false; // forbidden_zero_bit
    if (codec == NalCodec::Avc) {
        const int type = avcType(h);
        const int refIdc = h[0] >> 5;
        switch (type) {
        case 1:
            return true;
        case 5: case 7: case 8:
            return refIdc != 0; // IDR pictures and parameter sets are always referenced
        case 6: case 9:
            return refIdc == 0; // SEI and delimiters never are
        default:
            return false;
        }
    }
    // Base layer only, temporal id plus one never 0.
    if ((h[0] & 1) != 0 || (h[1] >> 3) != 0 || (h[1] & 7) == 0)
        return false;
    const int type = hevcType(h);
    return type <= 9 || (type >= 16 && type <= 21) || (type >= 32 && type <= 35) || type == 39 || type == 40;
}

bool carriesPicture(NalCodec codec, const unsigned char* h)
{
    if (codec == NalCodec::Avc) {
        const int type = avcType(h);
        return type >= 1 && type <= 5;
    }
    return hevcType(h) < 32;
}

bool opensAccessUnit(NalCodec codec, const unsigned char* h)
{
    if (codec == NalCodec::Avc) {
        const int type = avcType(h);
        if (type == 6 || type == 7 || type == 8 || type == 9 || (type >= 14 && type <= 18))
            return true;
        // first_mb_in_slice is the first ue(v) of the slice header: 0 is the single bit 1.
        return (type == 1 || type == 5) && (h[1] & 0x80) != 0;
    }
    const int type = hevcType(h);
    if ((type >= 32 && type <= 35) || type == 39 || (type >= 41 && type <= 44) || (type >= 48 && type <= 55))
        return true;
    return type < 32 && (h[2] & 0x80) != 0; // first_slice_segment_in_pic_flag
}
