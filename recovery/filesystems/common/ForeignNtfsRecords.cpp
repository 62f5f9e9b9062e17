#include "recovery/filesystems/common/ForeignNtfsRecords.h"

#include <algorithm>
#include <iterator>

void ForeignNtfsRecords::Clear()
{
    records.clear();
    std::fill(std::begin(clusterVotes), std::end(clusterVotes), 0);
    votes = 0;
    sectorsPerCluster = 0;
}

void ForeignNtfsRecords::FindNTFSSpc()
{
    unsigned long long best = 0;
    sectorsPerCluster = 1;
    for (unsigned int k = 0; k < 8; ++k)
        if (clusterVotes[k] > best) {
            best = clusterVotes[k];
            sectorsPerCluster = static_cast<unsigned short>(1u << k);
        }
    if (clusterVotes[8] > best)
        sectorsPerCluster = 256;
}

bool NtfsRecordStart(const unsigned char* sector)
{
    return sector[0] == 'F' && sector[1] == 'I' && sector[2] == 'L' && sector[3] == 'E'
           && (sector[4] == '0' || sector[4] == '*');
}

ForeignNtfsRecordReader& NtfsRecordReader()
{
    static ForeignNtfsRecordReader reader = nullptr;
    return reader;
}
