// The keybag parser: a deciphered keybag object (object header, key locker,
// entries) and the tag-length key blobs inside its entries.

#include "recovery/filesystems/apfs/KeyManager.h"
#include "recovery/filesystems/apfs/Keybag.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Keybag bag;
    if (!bag.Init(data, size))
        return 0;
    // Both readings of the entries: as the container's and as a volume's.
    std::ostringstream listing;
    bag.dump(listing, nullptr, nullptr);
    bag.dump(listing, &bag, nullptr);
    for (int i = 0; i < bag.GetKeyCnt(); ++i) {
        const KeybagEntry* entry = bag.GetKey(i);
        bagdata_t payload;
        blob_header_t header;
        vek_blob_t vek;
        kek_blob_t kek;
        if (KeyManager::DecodeBlobHeader(header, bagdata_t{entry->data, entry->length})) {
            KeyManager::DecodeVEKBlob(vek, header.payload);
            KeyManager::DecodeKEKBlob(kek, header.payload);
        }
        KeyManager::VerifyBlob(bagdata_t{entry->data, entry->length}, payload);
        bag.FindKey(entry->uuid, entry->tag);
    }
    return 0;
}
