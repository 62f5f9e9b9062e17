#pragma once

// A volume formatted with another sector size than the device it is read
// through (a 4Kn disk's image on a 512-byte loop device, a 512-byte volume in
// a 4096-byte USB bridge) counts every place in its own sectors: the engines
// then read it in those.

// Bytes per sector of an exFAT boot sector (2^byte 108): 512 to 4096, 0 for
// any other value.
inline unsigned int ExFatBootSectorBytes(const unsigned char* boot)
{
    const unsigned int shift = boot[108];
    return shift >= 9 && shift <= 12 ? 1u << shift : 0;
}

// Turns the range [start, end) of device sectors of `multiplier` x 512 bytes
// into sectors of `volumeBytes`, and the multiplier with it. Nothing changes
// (false) when the size is unknown or the same, or when the volume does not
// begin on one of its own sectors.
inline bool AdoptVolumeSectorBytes(unsigned int volumeBytes, unsigned int& multiplier, long long& start, long long& end)
{
    const unsigned long long device = static_cast<unsigned long long>(multiplier) * 512u;
    const unsigned long long first = static_cast<unsigned long long>(start) * device;
    if (volumeBytes < 512 || volumeBytes % 512 != 0 || volumeBytes == device || start < 0 || end < start
        || first % volumeBytes != 0)
        return false;
    multiplier = volumeBytes / 512;
    start = static_cast<long long>(first / volumeBytes);
    end = static_cast<long long>(static_cast<unsigned long long>(end) * device / volumeBytes);
    return true;
}

// `sectors` of `fromMultiplier` x 512 bytes in sectors of `toMultiplier` x 512
// bytes, a last part-filled one left out.
inline long long RescaleSectors(long long sectors, unsigned int fromMultiplier, unsigned int toMultiplier)
{
    return toMultiplier == 0 || fromMultiplier == toMultiplier
               ? sectors
               : static_cast<long long>(static_cast<unsigned long long>(sectors) * fromMultiplier / toMultiplier);
}
