#pragma once

struct tagDriveInfo;

// What the read family needs of the APFS encryption support: decrypting, in
// place, data read from an unlocked encrypted APFS volume. The APFS engine
// installs the holder of the volume key; without one nothing is decrypted.
class ApfsSectorDecryptor
{
public:
    virtual ~ApfsSectorDecryptor() = default;
    // `sector` is relative to the volume start, in device sectors.
    virtual void Decrypt(unsigned char* buffer, unsigned long size, unsigned long long sector) = 0;
};

void SetApfsSectorDecryptor(ApfsSectorDecryptor* decryptor);
ApfsSectorDecryptor* CurrentApfsSectorDecryptor();

// Whether the bytes read of the drive are deciphered: an APFS volume
// encrypted in software, which this program unlocks with its password. The
// volumes a Mac's chip encrypts (hardware-encryption kinds 16 and 32) read as
// plain. Every reader of a volume's contents asks this, through the read
// family's deciphering member.
bool ReadsDeciphered(const tagDriveInfo* drive);
// The volumes that a Mac's own chip encrypts, which need no key from here.
bool ChipEncrypted(const tagDriveInfo& drive);
