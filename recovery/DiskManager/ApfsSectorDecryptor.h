#pragma once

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
